/*
 * Runs a small state machine from the fixed update: the board settles, a trace line is written,
 * the next move waits, may swap, then drops, and the board settles again. mSettleTag names the
 * line the current settle will write, and mPhaseUpdates restarts with each step of a move. A move
 * that needs no settling leads straight to the next one, so a single update can pass several
 * moves.
 */
#include "ReplayProbe.h"

#include "Classes/GameCore.h"
#include "ReplayLine.h"
#include "screens/GameMain.h"

namespace KV
{

namespace
{
// LevelSimulation::Settle's bound.
constexpr int kSettleLimit = 6000;
} // namespace

ReplayProbe::ReplayProbe(GameMain* game, std::vector<PlayerMove> line, const std::string& tracePath)
    : mGame(game), mLine(std::move(line)), mTrace(tracePath)
{
}

void ReplayProbe::Trace(const std::string& tag)
{
    const GameBoard& board = *mGame->Board();
    mTrace << replay::Trace(tag, mUpdates, board, *mGameCore, mGame->mRandom) << '\n';
}

void ReplayProbe::Update()
{
    if (mPhase == Phase::Done || !mGame->Board())
        return;
    GameBoard& board = *mGame->Board();
    ++mUpdates;
    ++mPhaseUpdates;
    switch (mPhase)
    {
    case Phase::Settle:
    {
        // With no Puzzle moves left a still board is not enough: the settle goes on until a result
        // appears or the limit is reached.
        const bool awaitingPuzzleResult = mGameCore->mGameMode == Puzzle && mGameCore->mMovesLeft < 1;
        if (board.mResult != 0 || (!awaitingPuzzleResult && board.IsStill()) || mPhaseUpdates >= kSettleLimit)
        {
            Trace(mSettleTag);
            NextMove();
        }
        break;
    }
    case Phase::Wait:
        // A wait of 3 entered at update 10 ends at update 13; a result cuts it short.
        if (mPhaseUpdates >= mLine[mMove].waitUpdates || board.mResult != 0)
            MoveAfterWait();
        break;
    case Phase::Swap:
        if (board.mSwapTimer <= 0.f)
            Drop();
        break;
    case Phase::Done:
        break;
    }
}

void ReplayProbe::NextMove()
{
    // The start settle comes before move 0, so the index stays; later calls arrive with the tag
    // already changed by a move.
    const bool started = mSettleTag != "start";
    if (started)
        ++mMove;
    if (mMove >= mLine.size() || mSettleTag == "end")
    {
        // After the last move a level without a result settles once more, as headless.
        if (mSettleTag != "end" && mGame->Board()->mResult == 0)
        {
            mSettleTag = "end";
            mPhase = Phase::Settle;
            mPhaseUpdates = 0;
            return;
        }
        Finish();
        return;
    }
    mPhaseUpdates = 0;
    if (mLine[mMove].waitUpdates > 0 && mGame->Board()->mResult == 0)
        mPhase = Phase::Wait;
    else
        MoveAfterWait();
}

void ReplayProbe::MoveAfterWait()
{
    GameBoard& board = *mGame->Board();
    const PlayerMove& move = mLine[mMove];
    mPhaseUpdates = 0;
    if (move.column < 0)
    {
        // A wait alone: nothing to settle.
        mSettleTag = "drop " + std::to_string(mMove + 1);
        Trace(mSettleTag);
        NextMove();
        return;
    }
    board.mSelectorColumn = move.column;
    if (move.swap)
    {
        board.Swap();
        mPhase = Phase::Swap;
    }
    else
        Drop();
}

void ReplayProbe::Drop()
{
    GameBoard& board = *mGame->Board();
    mSettleTag = "drop " + std::to_string(mMove + 1);
    mPhaseUpdates = 0;
    // A refused drop starts no settle, so its line is written at once.
    if (!board.Drop())
    {
        Trace(mSettleTag + " refused");
        NextMove();
        return;
    }
    mPhase = Phase::Settle;
}

void ReplayProbe::Finish()
{
    mPhase = Phase::Done;
    // Closing writes out the buffered trace before the game is told to quit.
    mTrace.close();
    mCore->mLog << "ReplayProbe: line of " << mLine.size() << " moves played in " << mUpdates << " updates"
                << std::endl;
    mCore->Quit(0);
}

} // namespace KV
