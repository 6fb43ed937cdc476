#pragma once

#include "GameClasses/LevelSimulation.h"

namespace KV
{

// A slower, imperfect Arcade player, to see where a person would start losing: one action
// (selector step, swap or drop) every 250 to 400 ms, without waiting for the well to rest, and
// a share of its moves picked at random instead of by the scripted player's judgement.
class HumanPlayer
{
public:
    struct Options
    {
        int minActionMs = 250;
        int maxActionMs = 400;
        int randomPercent = 20; // share of moves chosen at random
    };

    struct Result
    {
        bool won = false;
        int timeLeft = 0;
        int destroyLeft = 0;
        int moves = 0;
    };

    static Result Play(const LevelRecord& level, uint32_t seed, const Options& options);
    static Result Play(const LevelRecord& level, uint32_t seed) { return Play(level, seed, Options{}); }
};

} // namespace KV
