// The Puzzle stage's help: undo of the last drop and the solver's hint, with their keys on the
// HUD, the "thinking" cue while the hint is searched for and the marker over the hinted pair.
#include "Assets/FontAsset.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/KeyNames.h"
#include "screens/GameMain.h"

#include <chrono>
#include <cmath>

namespace KV
{

// The action is a suffix shared by both devices: "undo" looks up "keyboard_undo" and
// "gamepad_undo" and joins the two names with a slash.
std::string GameMain::BindingName(const char* action) const
{
    const std::string name(action);
    return KeyNames::Keyboard(mGameCore->GetBinding("keyboard_" + name)) + " / " +
           KeyNames::Gamepad(mGameCore->GetBinding("gamepad_" + name));
}

// There is a single cue, so a new text replaces the one still showing. HintStep counts the seconds
// down, and other methods recognise the search cue by comparing the text with "Thinking", so that
// wording must match everywhere.
void GameMain::ShowCue(const std::string& text, float seconds)
{
    mCue = text;
    mCueSeconds = seconds;
}

// Cancel tells a running search, an answer not yet taken and no search apart; in the last case the
// current cue is left alone.
void GameMain::CancelHintSearch()
{
    const HintSearch::Stopped stopped = mHintSearch.Cancel();
    if (stopped == HintSearch::Stopped::Nothing)
        return;
    // The answer of a search that finished this very frame is for the position the player has
    // just left: dropped like a running search, and "thinking" must not stay up for it.
    if (mCue == "Thinking")
        mCueSeconds = 0.f;
    if (stopped == HintSearch::Stopped::Search)
        mCore->mLog << "GameArcade::CancelHintSearch() Hint search cancelled: the player moved on"
                    << std::endl;
    else
        mCore->mLog << "GameArcade::CancelHintSearch() Hint answer dropped: the player moved on" << std::endl;
}

// Drops everything tied to the position being left: the search, the marker and the offer to undo.
// The cue is tested again because CancelHintSearch returns early when there was nothing to cancel.
// Other cues run out on their own time.
void GameMain::ForgetHint()
{
    CancelHintSearch();
    mHintShown = false;
    mOfferUndo = false;
    if (mCueSeconds > 0.f && mCue == "Thinking")
        mCueSeconds = 0.f;
}

void GameMain::PuzzleHelpInput()
{
    if (!mBoard || mGameCore->mGameMode != Puzzle)
        return;
    InputManager& input = *mInputManager;
    // Undo is tested first, so when both are pressed in one frame the hint request is ignored.
    if (input.KeyPressed(mGameCore->GetBinding("keyboard_undo")) || input.PadBindingPressed("gamepad_undo"))
        UndoDrop();
    else if (input.KeyPressed(mGameCore->GetBinding("keyboard_hint")) ||
             input.PadBindingPressed("gamepad_hint"))
        RequestHint();
}

// For the key press the outcome does not matter, as the cue already tells the player; GameOver
// needs the bool to decide whether to close.
void GameMain::UndoDrop()
{
    UndoLastDrop();
}

bool GameMain::UndoLastDrop()
{
    if (!mBoard)
        return false;
    // This comes before the board is asked, so a refused undo also drops the hint and its search.
    // It must also precede ShowCue, which sets the cue for the outcome.
    ForgetHint();
    switch (mBoard->Undo())
    {
    case GameBoard::UndoResult::Done:
        ShowCue("Drop undone", 1.2f);
        mCore->mLog << "GameArcade::UndoLastDrop() Drop undone, " << mGameCore->mMovesLeft << " moves left, "
                    << mBoard->UndoDepth() << " more to undo" << std::endl;
        return true;
    case GameBoard::UndoResult::Busy:
        ShowCue("Wait - blocks still moving", 1.2f);
        mCore->mLog << "GameArcade::UndoLastDrop() Refused: blocks still move" << std::endl;
        return false;
    case GameBoard::UndoResult::Nothing:
        ShowCue("Nothing to undo", 1.2f);
        mCore->mLog << "GameArcade::UndoLastDrop() Nothing to undo" << std::endl;
        return false;
    }
    return false;
}

void GameMain::RequestHint()
{
    // A hint needs a stage still in play (result 0) and no search under way, so repeated presses
    // do not restart the search.
    if (!mBoard || mBoard->mResult != 0 || mHintSearch.Poll() == HintSearch::State::Thinking)
        return;
    mHintShown = false;
    mOfferUndo = false;
    mHintSearch.Start(*mBoard, *mGameCore, mRandom, kHintPositions,
                      std::chrono::milliseconds(kHintMilliseconds));
    // The huge time marks a cue without an end: HintStep does not count down values of 1e8 or
    // more, so it stays until the search ends or is cancelled.
    ShowCue("Thinking", 1e9f);
    mCore->mLog << "GameArcade::RequestHint() Searching from " << mGameCore->mMovesLeft << " moves left"
                << std::endl;
}

void GameMain::HintStep()
{
    // Each call takes one board step off the cue and stops at zero; the endless "Thinking" cue is
    // skipped.
    if (mCueSeconds > 0.f && mCueSeconds < 1e8f)
        mCueSeconds = std::max(mCueSeconds - GameBoard::kStep, 0.f);
    if (mHintSearch.Poll() != HintSearch::State::Done)
        return;
    const PuzzleSolver::FromResult result = mHintSearch.Take();
    // Ends "Thinking" before the outcome is handled; the outcomes that have something to say set
    // their own cue below.
    mCueSeconds = 0.f;
    switch (result.outcome)
    {
    case PuzzleSolver::Outcome::Win:
        // A win without any drop left to make has no pair to mark.
        if (result.solution.empty())
            break;
        mHintShown = true;
        // Just the first drop of the solution is kept; a later request searches again from the
        // position reached by then.
        mHintColumn = result.solution.front().column;
        mHintSwap = result.solution.front().swap;
        mBoard->mSelectorColumn = mHintColumn;
        // Counted when a hint is shown, so a search that finds no win or runs out of budget costs
        // the player nothing.
        mGameCore->mHintsUsed += 1;
        mCore->mLog << "GameArcade::HintStep() Hint: column " << (mHintColumn + 1)
                    << (mHintSwap ? ", swap" : ", no swap") << ", " << result.positions << " positions"
                    << std::endl;
        break;
    case PuzzleSolver::Outcome::NoWin:
        // Adds the undo key under the cue, and is seen for as long as the cue is up.
        mOfferUndo = true;
        ShowCue("No win from here", 6.f);
        mCore->mLog << "GameArcade::HintStep() No win from here, " << result.positions << " positions"
                    << std::endl;
        break;
    case PuzzleSolver::Outcome::OutOfBudget:
        ShowCue("No hint found in time", 3.f);
        mCore->mLog << "GameArcade::HintStep() Out of budget after " << result.positions << " positions"
                    << std::endl;
        break;
    case PuzzleSolver::Outcome::Cancelled:
        break;
    }
}

void GameMain::DrawPuzzleHelp(sf::RenderWindow& window)
{
    if (!mFont || !mFont->mLoaded || mGameCore->mGameMode != Puzzle)
        return;
    const sf::Font& font = *mFont->mAsset;
    auto text = [&](const std::string& caption, unsigned int size, float x, float y, const sf::Color& colour)
    {
        DrawHudText(font, caption, size, {x, y}, colour, 2.f);
    };
    const sf::Color white(255, 255, 255, 255);
    const sf::Color soft(190, 225, 245, 255);
    // In the two boxes where Arcade shows what is left to destroy and the time.
    text("Undo", 30, 385.f, 360.f, white);
    text(BindingName("undo"), 22, 385.f, 415.f, soft);
    text("Hint", 30, 555.f, 360.f, white);
    text(BindingName("hint"), 22, 555.f, 415.f, soft);
    if (mGameCore->mUndosUsed > 0 || mGameCore->mHintsUsed > 0)
        text("Undos " + std::to_string(mGameCore->mUndosUsed) + "   Hints " +
                 std::to_string(mGameCore->mHintsUsed),
             22, 470.f, 515.f, soft);

    if (mCueSeconds > 0.f)
    {
        std::string cue = mCue;
        // One to three dots cycle with the time: at mTime 2.5 the product is 2, which gives three
        // dots. They go on a copy, since mCue must stay exactly "Thinking" for the comparisons.
        if (cue == "Thinking")
            cue += std::string(1 + static_cast<int>(mTime * 0.8f) % 3, '.');
        // Opaque until the last second, then fading: 0.4 s left gives an alpha of 102.
        const float fade = std::min(mCueSeconds, 1.f);
        text(cue, 28, 470.f, 560.f, sf::Color(255, 218, 47, static_cast<sf::Uint8>(255.f * fade)));
        if (mOfferUndo)
            text("Undo: " + BindingName("undo"), 22, 470.f, 595.f,
                 sf::Color(255, 255, 255, static_cast<sf::Uint8>(255.f * fade)));
    }

    if (mHintShown && mBoard)
    {
        // A pulsing frame around the hinted pair of the preview row, and what to do with it.
        const sf::Vector2f board = BoardPosition();
        // Runs from 0 to 1, which keeps the fill's alpha within 30 to 70 and the outline's within
        // 160 to 255.
        const float pulse = 0.5f + 0.5f * std::sin(mTime * 2.5f);
        sf::RectangleShape frame(sf::Vector2f(100.f, 50.f));
        // Preview cells are 50 wide, so the frame covers the hinted column and its right
        // neighbour: for column 2 it spans 100 to 200 from the board's left edge.
        frame.setPosition(board.x + 50.f * mHintColumn + mShakeOffset.x, board.y - 50.f);
        frame.setFillColor(sf::Color(255, 218, 47, static_cast<sf::Uint8>(30.f + 40.f * pulse)));
        frame.setOutlineColor(sf::Color(255, 218, 47, static_cast<sf::Uint8>(160.f + 95.f * pulse)));
        frame.setOutlineThickness(4.f);
        window.draw(frame);
        // Placed straight from the board's position, as the frame is, and so not through
        // DrawHudText, which takes layout coordinates. The text is centred on the seam between the
        // two blocks, its bottom 12 pixels above the frame's top.
        TextParams p;
        p.color = sf::Color(255, 218, 47, 255);
        p.shadowColor = sf::Color(0, 0, 0, 200);
        p.shadowOffset = 2.f;
        p.size = 24;
        p.originX = 0.5f;
        p.originY = 1.f;
        p.x = board.x + 50.f * mHintColumn + 50.f + mShakeOffset.x;
        p.y = board.y - 62.f;
        DrawShadowText(font, mHintSwap ? "Swap, then drop" : "Drop as is", p);
    }
}

} // namespace KV
