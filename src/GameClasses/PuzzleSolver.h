#pragma once

#include "GameClasses/LevelSimulation.h"

#include <atomic>
#include <vector>

namespace KV
{

// Proves Puzzle levels on the real rules. The player may wait for the well to rest between
// drops, so a move is a selector column and whether to swap; the pieces are scripted, so the
// game is deterministic and a search over moves settles the question.
class PuzzleSolver
{
public:
    struct Result
    {
        bool solvable = false; // some sequence of exactly `limit` drops wins the level
        int fewestMoves = 0;   // fewest drops after which the well holds no colour block (0: none found)
        std::vector<PlayerMove> solution; // a winning sequence of `limit` drops
        long positions = 0;               // moves simulated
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

    // Searches with iterative deepening: first the fewest drops that clear the well (exhaustive
    // below that number), then a full winning sequence of the level's own move count.
    static Result Solve(const LevelRecord& level);
    // Plays a sequence on a fresh level and tells whether the game itself declares it won.
    static bool Replay(const LevelRecord& level, const std::vector<PlayerMove>& moves);
};

} // namespace KV
