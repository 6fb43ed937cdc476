#include "GameClasses/PuzzleSolver.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace KV
{

namespace
{
// What a line of drops must reach: a well without colour blocks (the question "could it be
// done in fewer drops?"), or the win the game declares after the level's last drop.
enum class Goal
{
    Clear,
    Win
};

// Positions are remembered by two independent 64-bit hashes of their text, which keeps the
// table small; a collision of both is not a practical worry.
struct Key
{
    uint64_t a = 0;
    uint64_t b = 0;
    bool operator==(const Key& o) const { return a == o.a && b == o.b; }
};
struct KeyHash
{
    std::size_t operator()(const Key& k) const
    {
        return static_cast<std::size_t>(k.a ^ (k.b * 0x9E3779B97F4A7C15ull));
    }
};

Key KeyOf(const LevelSimulation& sim)
{
    const std::string text = sim.StateKey();
    Key k;
    k.a = 1469598103934665603ull; // FNV-1a
    for (unsigned char ch : text)
        k.a = (k.a ^ ch) * 1099511628211ull;
    k.b = std::hash<std::string>{}(text);
    return k;
}

struct Child
{
    std::unique_ptr<LevelSimulation> sim;
    PlayerMove move;
    Key key;
    int colours = 0;
};

struct Search
{
    Search(const PuzzleSolver::Options& options, int limit) : mOptions(options), mTables(2 * (limit + 1)) {}

    const PuzzleSolver::Options& mOptions;
    std::atomic<long> mPositions{0};
    // Per goal and drops left: the number of lines from a position (capped), for every
    // position judged so far. Shared by the threads; the lock is held only for the look-up,
    // the simulation around it costs far more.
    std::vector<std::unordered_map<Key, uint32_t, KeyHash>> mTables;
    std::mutex mLock;
    // Limits of a hint's search; the level proof runs without. A search cut short answers 0
    // where it stopped, which proves nothing, so nothing it finds from then on is remembered.
    long mMaxPositions = 0;
    const std::atomic<bool>* mCancel = nullptr;
    std::atomic<bool> mStopped{false};
    std::atomic<bool> mCancelled{false};

    bool MustStop()
    {
        if (!mStopped && mCancel && mCancel->load(std::memory_order_relaxed))
        {
            mCancelled = true;
            mStopped = true;
        }
        if (!mStopped && mMaxPositions > 0 && mPositions.load() >= mMaxPositions)
            mStopped = true;
        return mStopped;
    }

    std::unordered_map<Key, uint32_t, KeyHash>& Table(Goal goal, int left)
    {
        return mTables[static_cast<std::size_t>(2 * left + (goal == Goal::Win ? 1 : 0))];
    }

    static bool Reached(const LevelSimulation& sim, Goal goal)
    {
        if (goal == Goal::Win)
            return sim.mBoard.mResult == 2;
        return sim.mBoard.mResult == 0 && sim.mBoard.IsStill() && sim.mBoard.CountColourBlocks() == 0;
    }

    // False when some colour in the well can no longer be made into a group of four with the
    // pieces `left` drops can still bring (colour blocks only leave the well in groups, unless
    // a bomb or a row-clear block is around, which then makes no promise).
    static bool CanStillClear(const LevelSimulation& sim, int left)
    {
        const GameBoard& board = sim.mBoard;
        int well[4] = {};
        int coming[4] = {};
        auto special = [](int type)
        { return type == TypeRowClear || (type >= TypeRedBomb && type <= TypeOrangeBomb); };
        for (const auto& b : board.mBlocks)
        {
            if (special(b->mType))
                return true;
            if (b->mKind == Colour && b->mType >= 0 && b->mType < 4)
                ++well[b->mType];
        }
        for (const auto& p : board.mPreview)
            if (p)
            {
                if (special(p->mType))
                    return true;
                if (p->mType >= 0 && p->mType < 4)
                    ++coming[p->mType];
            }
        const std::size_t end =
            static_cast<std::size_t>(board.mQueueIndex) + 2 * static_cast<std::size_t>(left);
        // Past the scripted queue the generator picks the pieces: anything may come.
        if (end > board.mQueue.size() && !board.allColoursOff)
            return true;
        for (std::size_t i = board.mQueueIndex; i < std::min(end, board.mQueue.size()); ++i)
        {
            const int t = board.mQueue[i];
            if (special(t))
                return true;
            if (t >= 0 && t < 4)
                ++coming[t];
        }
        int needed = 0;
        for (int k = 0; k < 4; ++k)
        {
            if (well[k] == 0 || well[k] >= 4)
                continue;
            if (well[k] + std::min(coming[k], 2 * left) < 4)
                return false;
            needed += 4 - well[k];
        }
        return needed <= 2 * left;
    }

    // Every position one drop away, each once, the emptiest wells first.
    std::vector<Child> Expand(const LevelSimulation& sim)
    {
        std::vector<Child> children;
        for (int column = 0; column < 5; ++column)
            for (int swap = 0; swap < 2; ++swap)
            {
                const Block* a = sim.mBoard.mPreview[column].get();
                const Block* b = sim.mBoard.mPreview[column + 1].get();
                // Swapping two pieces of one type changes nothing.
                if (swap && a && b && a->mType == b->mType)
                    continue;
                // A hint's budget counts every move simulated, so it stops before the next one.
                if (MustStop())
                    return children;
                Child c;
                c.sim = std::make_unique<LevelSimulation>(sim);
                c.move = PlayerMove{column, swap != 0};
                ++mPositions;
                if (!c.sim->Play(c.move))
                    continue;
                c.key = KeyOf(*c.sim);
                // Two moves that leave the same position make one line, not two.
                if (std::any_of(children.begin(), children.end(),
                                [&](const Child& o) { return o.key == c.key; }))
                    continue;
                c.colours = c.sim->mBoard.CountColourBlocks();
                children.push_back(std::move(c));
            }
        if (mOptions.prune)
            std::stable_sort(children.begin(), children.end(),
                             [](const Child& x, const Child& y) { return x.colours < y.colours; });
        return children;
    }

    // Lines of `left` drops from `sim` that reach the goal, up to `cap`.
    long Count(const LevelSimulation& sim, int left, Goal goal, long cap)
    {
        if (left == 0)
            return Reached(sim, goal) ? 1 : 0;
        if (sim.mBoard.mResult != 0 || MustStop())
            return 0;
        if (mOptions.prune && !CanStillClear(sim, left))
            return 0;
        const Key key = KeyOf(sim);
        {
            std::lock_guard<std::mutex> hold(mLock);
            auto& table = Table(goal, left);
            const auto it = table.find(key);
            if (it != table.end())
                return std::min<long>(it->second, cap);
        }
        long total = 0;
        for (auto& child : Expand(sim))
        {
            total += Count(*child.sim, left - 1, goal, cap);
            if (total >= cap)
            {
                total = cap;
                break;
            }
        }
        if (mStopped && total < cap)
            return total;
        std::lock_guard<std::mutex> hold(mLock);
        Table(goal, left)[key] = static_cast<uint32_t>(total);
        return total;
    }

    // The same for the first position, its moves shared out over the threads.
    long CountFromStart(const LevelSimulation& start, int left, Goal goal, long cap)
    {
        if (start.mBoard.mResult != 0 || (mOptions.prune && !CanStillClear(start, left)))
            return 0;
        std::vector<Child> children = Expand(start);
        std::atomic<std::size_t> next{0};
        std::atomic<long> total{0};
        auto work = [&]()
        {
            for (std::size_t i = next++; i < children.size() && total.load() < cap; i = next++)
                total += Count(*children[i].sim, left - 1, goal, cap);
        };
        int threads =
            mOptions.threads > 0 ? mOptions.threads : static_cast<int>(std::thread::hardware_concurrency());
        threads = std::max(1, std::min<int>(threads, static_cast<int>(children.size())));
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        for (auto& t : pool)
            t.join();
        return std::min(total.load(), cap);
    }

    // The first winning line in move order, read back from what the count remembered.
    std::vector<PlayerMove> FirstLine(const LevelSimulation& start, int left, Goal goal)
    {
        std::vector<PlayerMove> line;
        auto here = std::make_unique<LevelSimulation>(start);
        for (; left > 0; --left)
        {
            bool found = false;
            for (auto& child : Expand(*here))
                if (Count(*child.sim, left - 1, goal, 1) > 0)
                {
                    line.push_back(child.move);
                    here = std::move(child.sim);
                    found = true;
                    break;
                }
            if (!found)
                return {};
        }
        return line;
    }
};
} // namespace

PuzzleSolver::Result PuzzleSolver::Solve(const LevelRecord& level, const Options& options)
{
    Result result;
    LevelSimulation start(level, Puzzle, 1);
    start.mRulesOnly = options.rulesOnly;
    start.mBoard.mRecordUndo = false;
    start.Settle();
    const int limit = level.limit;
    if (limit < 1)
        return result;
    Search search(options, limit);
    search.mMaxPositions = options.maxPositions;
    // Fewer drops than the limit: only whether the well can be emptied, so one line is enough.
    for (int depth = 1; depth < limit && result.fewestMoves == 0; ++depth)
        if (search.CountFromStart(start, depth, Goal::Clear, 1) > 0)
            result.fewestMoves = depth;
    const long cap = std::max(1L, options.lineCap);
    result.winningLines = search.CountFromStart(start, limit, Goal::Win, cap);
    result.linesCapped = result.winningLines >= cap;
    result.solvable = result.winningLines > 0;
    if (result.solvable)
    {
        result.solution = search.FirstLine(start, limit, Goal::Win);
        if (result.fewestMoves == 0)
            result.fewestMoves = limit;
    }
    result.positions = search.mPositions.load();
    result.outOfBudget = search.mStopped;
    return result;
}

PuzzleSolver::FromResult PuzzleSolver::SolveFrom(const LevelSimulation& position, const Limits& limits)
{
    FromResult result;
    LevelSimulation start(position);
    start.mRulesOnly = true;
    start.mBoard.mRecordUndo = false;
    start.Settle();
    const int left = start.mModel.mMovesLeft;
    if (start.mBoard.mResult != 0 || left < 1)
    {
        result.outcome = start.mBoard.mResult == 2 ? Outcome::Win : Outcome::NoWin;
        return result;
    }
    // One thread: the game's own thread needs the other core while the hint is searched.
    Options options;
    options.threads = 1;
    Search search(options, left);
    search.mMaxPositions = limits.maxPositions;
    search.mCancel = limits.cancel;
    // Every step of a line it returns was shown to lead to a win (a stop only ever hides
    // wins), so a line found is a win even when the search was cut short afterwards.
    result.solution = search.FirstLine(start, left, Goal::Win);
    result.positions = search.mPositions.load();
    if (!result.solution.empty())
        result.outcome = Outcome::Win;
    else if (search.mCancelled)
        result.outcome = Outcome::Cancelled;
    else if (search.mStopped)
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
