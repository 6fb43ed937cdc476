#include "GameClasses/PuzzleSolver.h"

#include <unordered_set>

namespace KV
{

namespace
{
struct Search
{
    long positions = 0;
    // States (well, preview, counters) already shown not to lead to a clear well within the
    // remaining drops, one set per number of drops left.
    std::vector<std::unordered_set<std::string>> failed;
    std::vector<PlayerMove> path;
    // Limits of a hint's search; the level proof runs without.
    long maxPositions = 0;
    const std::atomic<bool>* cancel = nullptr;
    bool stopped = false;
    bool cancelled = false;

    bool MustStop()
    {
        if (!stopped && cancel && cancel->load(std::memory_order_relaxed))
            stopped = cancelled = true;
        if (!stopped && maxPositions > 0 && positions >= maxPositions)
            stopped = true;
        return stopped;
    }

    // True when `depth` more drops can leave the well without a colour block. With
    // `requireWin` the game must declare the win itself (used for the level's own move count).
    bool Dfs(const LevelSimulation& sim, int depth, bool requireWin)
    {
        if (depth == 0)
        {
            if (requireWin)
                return sim.mBoard.mResult == 2;
            return sim.mBoard.mResult == 0 && sim.mBoard.IsStill() && sim.mBoard.CountColourBlocks() == 0;
        }
        if (sim.mBoard.mResult != 0)
            return false;
        const std::string key = sim.StateKey();
        if (failed[depth].count(key))
            return false;
        for (int column = 0; column < 5; ++column)
            for (int swap = 0; swap < 2; ++swap)
            {
                const Block* a = sim.mBoard.mPreview[column].get();
                const Block* b = sim.mBoard.mPreview[column + 1].get();
                // Swapping two pieces of one type changes nothing.
                if (swap && a && b && a->mType == b->mType)
                    continue;
                if (MustStop())
                    return false;
                LevelSimulation next(sim);
                ++positions;
                const PlayerMove move{column, swap != 0};
                if (!next.Play(move))
                    continue;
                path.push_back(move);
                if (Dfs(next, depth - 1, requireWin))
                    return true;
                path.pop_back();
            }
        // A search cut short has not shown that this position fails.
        if (!stopped)
            failed[depth].insert(key);
        return false;
    }
};
} // namespace

PuzzleSolver::Result PuzzleSolver::Solve(const LevelRecord& level)
{
    Result result;
    LevelSimulation start(level, Puzzle, 1);
    start.Settle();
    const int limit = level.limit;
    Search search;
    search.failed.resize(static_cast<std::size_t>(limit) + 1);
    for (int depth = 1; depth <= limit; ++depth)
    {
        search.path.clear();
        if (search.Dfs(start, depth, depth == limit))
        {
            result.fewestMoves = depth;
            if (depth == limit)
            {
                result.solvable = true;
                result.solution = search.path;
            }
            break;
        }
    }
    if (result.fewestMoves > 0 && !result.solvable)
    {
        // The well can be cleared early; the level still needs all its drops to end in a win.
        Search full;
        full.failed.resize(static_cast<std::size_t>(limit) + 1);
        if (full.Dfs(start, limit, true))
        {
            result.solvable = true;
            result.solution = full.path;
        }
        search.positions += full.positions;
    }
    result.positions = search.positions;
    return result;
}

PuzzleSolver::FromResult PuzzleSolver::SolveFrom(const LevelSimulation& position, const Limits& limits)
{
    FromResult result;
    LevelSimulation start(position);
    start.Settle();
    const int depth = start.mModel.mMovesLeft;
    if (start.mBoard.mResult != 0 || depth < 1)
    {
        result.outcome = start.mBoard.mResult == 2 ? Outcome::Win : Outcome::NoWin;
        return result;
    }
    Search search;
    search.maxPositions = limits.maxPositions;
    search.cancel = limits.cancel;
    search.failed.resize(static_cast<std::size_t>(depth) + 1);
    const bool won = search.Dfs(start, depth, true);
    result.positions = search.positions;
    if (won)
    {
        result.outcome = Outcome::Win;
        result.solution = search.path;
    }
    else if (search.cancelled)
        result.outcome = Outcome::Cancelled;
    else if (search.stopped)
        result.outcome = Outcome::OutOfBudget;
    else
        result.outcome = Outcome::NoWin;
    return result;
}

bool PuzzleSolver::Replay(const LevelRecord& level, const std::vector<PlayerMove>& moves)
{
    LevelSimulation sim(level, Puzzle, 1);
    sim.Settle();
    for (const auto& m : moves)
        if (!sim.Play(m))
            return false;
    sim.Settle();
    return sim.mBoard.mResult == 2;
}

} // namespace KV
