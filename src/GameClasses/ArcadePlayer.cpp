#include "GameClasses/ArcadePlayer.h"

#include <climits>

namespace KV
{

// Higher is better: blocks destroyed first, then a low, even well.
bool ArcadePlayer::BestMove(const LevelSimulation& game, PlayerMove& move)
{
    long best = LONG_MIN;
    bool any = false;
    for (int column = 0; column < 5; ++column)
        for (int swap = 0; swap < 2; ++swap)
        {
            LevelSimulation trial(game);
            const PlayerMove candidate{column, swap != 0};
            if (!trial.Play(candidate))
                continue;
            const long value = Evaluate(game, trial);
            if (!any || value > best)
            {
                best = value;
                move = candidate;
                any = true;
            }
        }
    return any;
}

long ArcadePlayer::Evaluate(const LevelSimulation& before, const LevelSimulation& after)
{
    if (after.mBoard.mResult == 1)
        return LONG_MIN / 2;
    if (after.mBoard.mResult == 2)
        return LONG_MAX / 2 - after.mUpdates;
    long score = 1000L * (before.mModel.mDestroyLeft - after.mModel.mDestroyLeft);
    int heights[kBoardColumns] = {};
    for (const auto& b : after.mBoard.mBlocks)
    {
        const int c = b->Column();
        if (c >= 0 && c < kBoardColumns)
            heights[c] = std::max(heights[c], kBoardRows - b->Row());
    }
    int highest = 0;
    for (int h : heights)
    {
        score -= 4L * h * h;
        highest = std::max(highest, h);
    }
    // Colour blocks that sit next to one of their colour are half a group already.
    for (int c = 0; c < kBoardColumns; ++c)
        for (int r = 0; r < kBoardRows; ++r)
        {
            const int t = after.mBoard.TypeAt(c, r);
            if (t < 0 || t > TypeOrange)
                continue;
            if (after.mBoard.TypeAt(c + 1, r) == t)
                score += 30;
            if (after.mBoard.TypeAt(c, r + 1) == t)
                score += 30;
        }
    score -= highest >= 9 ? 5000 : 0;
    return score;
}

ArcadePlayer::Result ArcadePlayer::Play(const LevelRecord& level, uint32_t seed)
{
    Result result;
    LevelSimulation game(level, Arcade, seed);
    game.Settle();
    int waited = 0; // updates waited for a blocked well since the last move
    // A bound far beyond any time limit: 2000 moves.
    while (game.mBoard.mResult == 0 && result.moves < 2000)
    {
        PlayerMove bestMove;
        if (!BestMove(game, bestMove))
        {
            // Every pair is blocked: wait a little for the well to change.
            game.Wait(60);
            waited += 60;
            continue;
        }
        bestMove.waitUpdates = waited;
        waited = 0;
        // The trial already ran the wait; the move itself follows on at once.
        game.Play(PlayerMove{bestMove.column, bestMove.swap, 0});
        result.line.push_back(bestMove);
        ++result.moves;
    }
    if (waited > 0)
        result.line.push_back(PlayerMove{-1, false, waited});
    result.won = game.mBoard.mResult == 2;
    result.timeLeft = game.mModel.mTimeLeft;
    result.destroyLeft = game.mModel.mDestroyLeft;
    return result;
}

} // namespace KV
