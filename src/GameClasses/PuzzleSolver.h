#pragma once

#include "GameClasses/LevelSimulation.h"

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

    // Searches with iterative deepening: first the fewest drops that clear the well (exhaustive
    // below that number), then a full winning sequence of the level's own move count.
    static Result Solve(const LevelRecord& level);
    // Plays a sequence on a fresh level and tells whether the game itself declares it won.
    static bool Replay(const LevelRecord& level, const std::vector<PlayerMove>& moves);
};

} // namespace KV
