/*
 * Plays the gameplay screen from the fixed update until the time limit ends the game. While that
 * screen is active, a shown result is waited out and the level restarted; otherwise a drop is made
 * once the board is quiet and the spacing since the last one has passed. mUpdates advances only
 * while the screen is active, and both the spacing and the choice of column depend on it.
 */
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
    GameBoard* board = game.Board();
    if (!board)
        return;
    if (board->mResultShown)
    {
        // Read the result for a moment, then "Retry" as the game-over screen does it.
        if (!mResultSeen)
        {
            // The clock starts once per result; restarting it in every update would never let two
            // seconds pass.
            mResultSeen = true;
            mSinceResult.restart();
        }
        if (mSinceResult.getElapsedTime().asSeconds() < 2.f)
            return;
        mResultSeen = false;
        ++mRestarts;
        mScreenManager->DeactivateScreen("game_over");
        game.RestartLevel();
        game.ReturnFocus();
        return;
    }
    if (board->mPaused || mUpdates < mNextMove || !board->IsQuiet())
        return;
    // Drop on the lower side of the well, wandering a little, swapping now and then.
    int best = 0, bestHeight = 1000;
    for (int column = 0; column < 5; ++column)
    {
        int height = 0;
        for (const auto& block : board->mBlocks)
        {
            const int c = block->Column();
            if (c == column || c == column + 1)
                ++height;
        }
        // The favoured column moves one to the left every 97 updates, wrapping round: at update
        // 200, 200 / 97 is 2, so column 3 counts 3 blocks fewer.
        height += ((column + mUpdates / 97) % 5 == 0) ? -3 : 0;
        // On a tie the leftmost column wins.
        if (height < bestHeight)
        {
            bestHeight = height;
            best = column;
        }
    }
    board->mSelectorColumn = best;
    if (mUpdates % 3 == 0)
        board->Swap();
    board->Drop();
    mNextMove = mUpdates + 48; // a drop every 0.4 s
}

} // namespace KV
