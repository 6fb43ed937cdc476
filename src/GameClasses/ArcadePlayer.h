#pragma once

#include "GameClasses/LevelSimulation.h"

namespace KV
{

// A simple scripted Arcade player on the real rules: it waits for the well to rest, tries each
// of the ten moves on a copy of the game (same generator state, so it sees exactly what will
// happen) and takes the one that destroys most, keeping the well low.
class ArcadePlayer
{
public:
    struct Result
    {
        bool won = false;
        int timeLeft = 0; // seconds on the clock when the level ended
        int moves = 0;
        int destroyLeft = 0;
        // The game as played, move by move: the same seed and line replay it exactly.
        std::vector<PlayerMove> line;
    };

    static Result Play(const LevelRecord& level, uint32_t seed);
    // How good the well after a move looks: blocks destroyed first, then a low, even well.
    static long Evaluate(const LevelSimulation& before, const LevelSimulation& after);
    // The playable move that Evaluate likes best (the first of equals), or false when every
    // pair is blocked.
    static bool BestMove(const LevelSimulation& game, PlayerMove& move);
};

} // namespace KV
