#include "GameClasses/HumanPlayer.h"

#include "GameClasses/ArcadePlayer.h"

namespace KV
{

HumanPlayer::Result HumanPlayer::Play(const LevelRecord& level, uint32_t seed, const Options& options)
{
    Result result;
    LevelSimulation game(level, Arcade, seed);
    game.Settle();
    // The player's own whims come from a generator of their own, so the well's pieces are the
    // same as for the scripted player with this seed.
    std::mt19937 mind(seed * 7919u + 17u);
    auto pause = [&]()
    {
        const int ms = std::uniform_int_distribution<int>(options.minActionMs, options.maxActionMs)(mind);
        game.Wait(ms * 120 / 1000);
    };
    while (game.mBoard.mResult == 0 && result.moves < 2000)
    {
        // Choose: the best-looking move on what the well will become, or now and then any move.
        PlayerMove target{-1, false};
        if (std::uniform_int_distribution<int>(0, 99)(mind) < options.randomPercent)
            target = PlayerMove{std::uniform_int_distribution<int>(0, 4)(mind),
                                std::uniform_int_distribution<int>(0, 1)(mind) == 1};
        else if (!ArcadePlayer::BestMove(game, target))
            target.column = -1;
        if (target.column < 0)
        {
            pause(); // every pair blocked: look again in a moment
            continue;
        }
        // Act it out, one action at a time, while the well goes on moving.
        while (game.mBoard.mResult == 0 && game.mBoard.mSelectorColumn != target.column)
        {
            pause();
            if (game.mBoard.mSelectorColumn < target.column)
                game.mBoard.MoveRight();
            else
                game.mBoard.MoveLeft();
        }
        if (target.swap && game.mBoard.mResult == 0)
        {
            pause();
            game.mBoard.Swap();
        }
        pause();
        if (game.mBoard.mResult == 0 && game.mBoard.Drop())
            ++result.moves;
    }
    result.won = game.mBoard.mResult == 2;
    result.timeLeft = game.mModel.mTimeLeft;
    result.destroyLeft = game.mModel.mDestroyLeft;
    return result;
}

} // namespace KV
