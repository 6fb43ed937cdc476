#pragma once

#include "GameClasses/LevelSimulation.h"

#include <atomic>
#include <vector>

namespace KV
{

// Proves Puzzle levels on the real rules. The player may wait for the well to rest between
// drops, so a move is a selector column and whether to swap; the pieces are scripted, so the
// game is deterministic and a search over moves settles the question.
//
// The search remembers every position it has judged (a transposition table keyed by the well,
// the preview row and the counters), tries the moves that leave the fewest colour blocks
// first, and gives up on a position as soon as some colour can no longer make a group of four
// with the pieces still to come. The moves of the first position are shared out over threads.
class PuzzleSolver
{
public:
    struct Options
    {
        // Distinct winning lines are counted up to this number (a stage with that many is
        // not much of a puzzle anyway). 1, the default, only asks whether the level can be won,
        // which is far cheaper: counting has to search every line to its end.
        long lineCap = 1;
        // Threads for the moves of the first position; 0: one per processor.
        int threads = 0;
        // Off: the plain search (no pruning, no move ordering), kept to measure the gain.
        bool prune = true;
        // Skip the blocks' idle looks while searching (see LevelSimulation::mRulesOnly).
        bool rulesOnly = true;
        // Moves simulated before the search gives up (0: no limit). The level generators use
        // it to drop proposals that would take the build too long to prove.
        long maxPositions = 0;
    };

    struct Result
    {
        bool solvable = false; // some sequence of exactly `limit` drops wins the level
        int fewestMoves = 0;   // fewest drops after which the well holds no colour block (0: none found)
        std::vector<PlayerMove> solution; // the first winning sequence of `limit` drops in move order
        long positions = 0;               // moves simulated
        // Winning lines of `limit` drops that differ in some position along the way (two moves
        // that leave the same position count once), up to Options::lineCap.
        long winningLines = 0;
        bool linesCapped = false; // the count reached the cap
        bool outOfBudget = false; // Options::maxPositions was reached: nothing above is proven
    };

    // How a search from a running game ended.
    enum class Outcome
    {
        Win,         // `solution` wins from the position
        NoWin,       // every line was tried: no win is possible any more
        OutOfBudget, // `maxPositions` moves were simulated without an answer
        Cancelled    // `cancel` was set (the player acted meanwhile)
    };
    struct Limits
    {
        long maxPositions = 0; // 0: no limit
        const std::atomic<bool>* cancel = nullptr;
    };
    struct FromResult
    {
        Outcome outcome = Outcome::NoWin;
        std::vector<PlayerMove> solution; // with Win: the drops left, the first one to play now
        long positions = 0;
    };

    // The search the hint runs: a winning line of the drops left from a running Puzzle game,
    // on the same rules and the same pruning as the level proof. The position is settled first,
    // as a player waits for the well to rest. Stops at the limits, which the caller's thread may
    // set from outside (the cancel flag) while this runs on another thread.
    static FromResult SolveFrom(const LevelSimulation& position, const Limits& limits);

    // Finds the fewest drops that clear the well (exhaustive below that number), counts the
    // winning lines of the level's own move count and picks one of them.
    static Result Solve(const LevelRecord& level, const Options& options);
    static Result Solve(const LevelRecord& level) { return Solve(level, Options{}); }
    // Plays a sequence on a fresh level and tells whether the game itself declares it won.
    static bool Replay(const LevelRecord& level, const std::vector<PlayerMove>& moves);
};

} // namespace KV
