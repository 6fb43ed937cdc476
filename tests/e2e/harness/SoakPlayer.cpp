#include "SoakPlayer.h"

#include "Classes/Core.h"
#include "Classes/GameCore.h"
#include "Classes/ScreenManager.h"
#include "screens/GameMain.h"

namespace KV
{

SoakPlayer::SoakPlayer(double seconds) : mSeconds(seconds) {}

void SoakPlayer::Update()
{
    if (mDone)
        return;
    if (mSinceStart.getElapsedTime().asSeconds() >= mSeconds)
    {
        mDone = true;
        mCore->mLog << "SoakPlayer::Update() Done after " << mRestarts << " restarts" << std::endl;
        mCore->Quit(0);
        return;
    }
    auto* game = dynamic_cast<GameMain*>(mScreenManager->GetScreen("game_main"));
    if (game && game->mActive)
        Play(*game);
}

void SoakPlayer::Play(GameMain& game)
{
    ++mUpdates;
    if (game.mResultShown)
    {
        // Read the result for a moment, then "Retry" as the game-over screen does it.
        if (!mResultSeen)
        {
            mResultSeen = true;
            mSinceResult.restart();
        }
        if (mSinceResult.getElapsedTime().asSeconds() < 2.f)
            return;
        mResultSeen = false;
        ++mRestarts;
        mGameCore->mShownScore = 0;
        mGameCore->mScore = 0;
        mScreenManager->DeactivateScreen("game_over");
        game.mResultShown = false;
        game.StartLevel();
        game.mFocused = true;
        return;
    }
    if (game.mPaused || mUpdates < mNextMove || !game.IsQuiet())
        return;
    // Drop on the lower side of the well, wandering a little, swapping now and then.
    int best = 0, bestHeight = 1000;
    for (int column = 0; column < 5; ++column)
    {
        int height = 0;
        for (const auto& block : game.mBlocks)
        {
            const int c = block->Column();
            if (c == column || c == column + 1)
                ++height;
        }
        height += ((column + mUpdates / 97) % 5 == 0) ? -3 : 0;
        if (height < bestHeight)
        {
            bestHeight = height;
            best = column;
        }
    }
    game.mSelectorColumn = best;
    if (mUpdates % 3 == 0)
        game.Swap();
    game.Drop();
    mNextMove = mUpdates + 48; // a drop every 0.4 s
}

} // namespace KV
