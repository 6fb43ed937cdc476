/*
 * Shows the result of a finished stage over the game and carries out what the player chooses next.
 * OnActivate takes the result from the game (2 is a win, 1 a loss), resets the animation and has
 * ReadRecord prepare the record lines, stars and undo offer. Update then opens the panel, drops
 * the banner and fades in the texts, while HandleInput leads to an undo, a replay, the next stage
 * or the level selection. The banner's impacts shake the game, and the offset that results is read
 * back to move this screen along with it.
 */
#include "screens/GameOver.h"

#include "Classes/AssetManager.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/KeyNames.h"
#include "Classes/ScreenManager.h"
#include "Effects/SparseSprite.h"
#include "Interfaces/TGamePlay.h"
#include "Interfaces/TStageSelect.h"
#include "Platform/Gamepad.h"
#include "screens/StarShape.h"

#include <algorithm>
#include <string>
#include <vector>

namespace KV
{

namespace
{
// The order matters: OnActivate takes index 0 for a win and index 1 for anything else.
const std::vector<std::string> kBannerKeys = {"tex_game_won", "tex_game_lost"};
} // namespace

void GameOver::LoadContent()
{
    mCore->mLog << "GameOver::LoadContent() Loading content..." << std::endl;
    mWonBanner = mAssetManager->LoadTexture("tex_game_won", "winner.png", true)->GetSprite(false);
    // The origin is the point placed at mBanner and also the pivot of the tilt at each bounce.
    mWonBanner->setOrigin(350.f, 100.f);
    mLostBanner = mAssetManager->LoadTexture("tex_game_lost", "defeat.png", true)->GetSprite(false);
    mLostBanner->setOrigin(350.f, 100.f);
    mPanel.Load(mAssetManager, true);
    // The banners are only seen once a stage ends: through play they stay undecoded (1.1 MB),
    // and the end decodes the one it shows.
    mAssetManager->ReleaseTextures(kBannerKeys);
    // Comes after the panel is loaded, because the layout positions the panel's sprite and skips
    // it while there is none.
    UpdateLayout();
    mCore->mLog << "GameOver::LoadContent() Content loaded" << std::endl;
}

// Releases both banners, whichever was shown; the next OnActivate restores the one it needs.
void GameOver::OnDeactivate()
{
    mAssetManager->ReleaseTextures(kBannerKeys);
}

void GameOver::UnloadContent()
{
    mCore->mLog << "GameOver::UnloadContent() Unloading content" << std::endl;
}

void GameOver::UpdateLayout()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenter = sf::Vector2f(size.x * 0.5f, size.y * 0.5f);
    if (mPanel.mPanel)
        mPanel.mPanel->setPosition(mCenter.x, mCenter.y + 50.f);
}

// The screen is reused for every stage end, so all state of the last showing is reset here, the
// banners' tilt included.
void GameOver::OnActivate()
{
    // Without a game the result is 0, which is drawn like a loss but offers no undo.
    mResult = mGame ? mGame->Result() : 0;
    mAssetManager->RestoreTextures({mResult == 2 ? kBannerKeys[0] : kBannerKeys[1]});
    mJustBounced = false;
    mBounceCount = 0;
    // The banner starts above the window's top edge, at rest, and BannerStep lets it fall.
    mBanner = sf::Vector2f(mCore->mWindow.getSize().x * 0.5f, -140.f);
    mBannerSpeed = 0.f;
    mWonBanner->setRotation(0.f);
    mLostBanner->setRotation(0.f);
    mPanel.StartOpening();
    mTextAppearance = 0.f;
    mSettled = false;
    mShake = sf::Vector2f();
    // HandleInput measures its delay from this moment.
    mClock.restart();
    // Depends on mResult, so it must follow the line that sets it.
    ReadRecord();
    mCore->mLog << "GameOver::OnActivate() Stage " << (mResult == 2 ? "won" : "lost") << std::endl;
    if (!mRecordLine.empty())
        mCore->mLog << "GameOver::OnActivate() " << mResultLine << " | " << mRecordLine
                    << (mNewRecord ? " | New record" : "") << std::endl;
}

// A win is described by the update made when the stage was recorded, which still holds the record
// from before this run. A loss, or a win without such an update, shows the stored record if there
// is one and leaves the run's own line empty.
void GameOver::ReadRecord()
{
    const GameCore& model = *mGameCore;
    const bool arcade = model.mGameMode == Arcade;
    const bool won = mResult == 2 && model.mHasLastUpdate;
    // Undo is offered for a lost Puzzle stage alone; Arcade has no such choice.
    mOfferUndo = mResult == 1 && !arcade;
    mNewRecord = false;
    mStars = 0;
    mResultLine.clear();
    mRecordLine.clear();
    // Arcade records show the time left, as in "1200 pts, 15 s left"; Puzzle records show whether
    // the stage was solved clean.
    const auto describe = [arcade](const StageRecord& r)
    {
        return arcade ? std::to_string(r.score) + " pts, " + std::to_string(r.timeLeft) + " s left"
                      : std::to_string(r.score) + " pts" + (r.clean ? ", solved clean" : "");
    };
    if (won)
    {
        const StageRecords::Update& u = model.mLastUpdate;
        mStars = u.stars;
        mResultLine = arcade ? "This run: " + std::to_string(model.mScore) + " pts, " +
                                   std::to_string(std::max(model.mTimeLeft, 0)) + " s left"
                             : "This run: " + std::to_string(model.mScore) + " pts, " +
                                   std::to_string(model.mUndosUsed) + " undos, " +
                                   std::to_string(model.mHintsUsed) + " hints";
        // The record from before the run is shown, so the player compares the run with what it had
        // to beat.
        mRecordLine = u.hadRecord ? "Record: " + describe(u.before) : "First clear of this stage";
        // A first clear does not count as a new record, since there was nothing to beat.
        mNewRecord = u.hadRecord && u.improved;
    }
    else if (const StageRecord* r = model.mRecords.Find(model.mGameMode, model.mLevelIndex))
        mRecordLine = "Record: " + describe(*r);
}

void GameOver::UndoLastDrop()
{
    // The undo is tried before anything closes: if the game refuses, this screen stays open with
    // its other choices.
    if (!mGame || !mGame->UndoLastDrop())
        return;
    mCore->mLog << "GameOver::HandleInput() Last drop undone" << std::endl;
    mScreenManager->DeactivateScreen(this);
    mGame->ReturnFocus();
}

bool GameOver::IsLastStage() const
{
    // The level index counts from 0, so with 30 stages the last one has index 29.
    return mGameCore->GetLevelCount() == mGameCore->mLevelIndex + 1;
}

void GameOver::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

// Closes this screen first, then has the game set up the stage, and hands the focus back last.
void GameOver::PlayAgain(bool nextLevel)
{
    mScreenManager->DeactivateScreen(this);
    if (mGame)
    {
        if (nextLevel)
            mGame->NextLevel();
        else
            mGame->RestartLevel();
        mGame->ReturnFocus();
    }
}

void GameOver::BackToLevelSelect()
{
    // The level selection shows the stage just played, or the next one after a win that
    // opened it, so that the player carries on from where they are.
    if (TStageSelect* levels = mStageSelect)
    {
        const int mode = mGameCore->mGameMode;
        const Progress* progress = mGameCore->mSaveData ? mGameCore->mSaveData->progress.get() : nullptr;
        // Without saved progress this is 0, so the test below cannot pass and the selection stays
        // on the stage just played.
        const int unlocked =
            progress ? (mode == Arcade ? progress->unlockedArcade : progress->unlockedPuzzle) : 0;
        int row = mGameCore->mLevelIndex;
        // After a win at index 4 with 5 unlocked, row 5 is selected; with 4 unlocked, or no
        // further stage in this mode, the row stays.
        if (mResult == 2 && row + 1 <= unlocked && row + 1 < mGameCore->GetLevelCount(mode))
            ++row;
        levels->SelectStage(mode, row);
    }
    // Order matters here: this screen and the game go first, then the renderer is nudged to free
    // memory, and only then do the background and the menu come up.
    mScreenManager->DeactivateScreen(this);
    mScreenManager->DeactivateScreen("game_main");
    // The stage's pictures go before the menu's are decoded, so both are never held.
    mCore->NudgeRendererToFree();
    mScreenManager->ActivateScreen("bg_blue", false);
    mScreenManager->ActivateScreen("menu_levelselect", true);
}

void GameOver::HandleInput()
{
    // Ignores input for a short while after opening, so that a press meant for play does not pick
    // a choice at once.
    if (mClock.getElapsedTime().asMilliseconds() < kInputDelayMs)
        return;
    InputManager& input = *mInputManager;
    const bool last = IsLastStage();
    // A lost stage takes Return or A as a retry; what is left of them is the confirm.
    const bool retry =
        mResult == 1 && (input.KeyPressed(sf::Keyboard::Return) || input.PadButtonPressed(Gamepad::kA));
    // Also true when retry is, so the order of the branches below decides: after a loss the retry
    // branch is reached before the one that leaves on a confirm.
    const bool confirm = input.KeyPressed(sf::Keyboard::Return) || input.PadButtonPressed(Gamepad::kA);

    // Tested first, so a key bound to undo wins over its fixed meaning here while the offer
    // stands. A refused undo still uses up the input of this frame.
    if (mOfferUndo &&
        (input.KeyPressed(mGameCore->GetBinding("keyboard_undo")) || input.PadBindingPressed("gamepad_undo")))
        UndoLastDrop();
    else if (confirm && mResult == 2 && !last)
    {
        mCore->mLog << "GameOver::HandleInput() Next stage" << std::endl;
        PlayAgain(true);
    }
    else if (input.KeyPressed(sf::Keyboard::R) || input.PadButtonPressed(Gamepad::kY) || retry)
    {
        mCore->mLog << "GameOver::HandleInput() Same stage again" << std::endl;
        PlayAgain(false);
    }
    else if (input.KeyPressed(sf::Keyboard::Escape) || input.PadButtonPressed(Gamepad::kB) ||
             (last && confirm))
    {
        mCore->mLog << "GameOver::HandleInput() Back to the level selection" << std::endl;
        BackToLevelSelect();
    }
}

// One step of the banner's fall: move, then speed up while above the floor or bounce once it is
// reached. After kBounces impacts the speed is held at zero and the banner rests where it came to
// a stop.
void GameOver::BannerStep()
{
    mBanner.y += mBannerSpeed;
    const float floor = mCore->mWindow.getSize().y * 0.5f - 90.f;
    if (mBanner.y < floor && mBounceCount < kBounces)
    {
        // Gravity adds 0.3 a step up to a top speed of 20, and clearing the flag arms the next
        // bounce.
        mBannerSpeed = std::min(mBannerSpeed + 0.3f, 20.f);
        mJustBounced = false;
    }
    else if (!mJustBounced && mBounceCount < kBounces)
    {
        // One impact is counted once. The banner can overshoot by up to 20 pixels and need more
        // than one step to climb back above the floor; without the flag each of those steps would
        // bounce it again.
        ++mBounceCount;
        mJustBounced = true;
        // Taken before the speed is turned round: a hit at 20 gives strength 1 and a rebound of
        // -11, a hit at 11 gives 0.55.
        const float strength = mBannerSpeed / 20.f;
        mBannerSpeed *= -0.55f;
        // Both banners are tilted alike, though one is shown; the tilt adds up over the bounces
        // until OnActivate clears it.
        mWonBanner->rotate(-1.5f);
        mLostBanner->rotate(-1.5f);
        if (mGame)
            mGame->Blast(strength * 7.f, strength * 16.f, 9.45f);
    }
    if (mBounceCount >= kBounces)
        mBannerSpeed = 0.f;
}

void GameOver::Update()
{
    mPanel.Step(23.f);
    mSettled = mPanel.mState == OverlayPanel::State::Open;
    // Starts once the panel is fully open and closes a twentieth of the remaining gap each step:
    // 0, 5, 9.75 and so on, fast at first and then easing towards 100.
    if (mSettled && mTextAppearance < 100.f)
        mTextAppearance += (100.f - mTextAppearance) / 20.f;
    // The phase runs against the panel's height: 1 when it is flat, 0 at a vertical scale of 3.3.
    mPanel.SetPhase(1.f - mPanel.mScaleY / 3.3f);
    mPanel.ApplyToSprite(0.6f);

    // Steps the banner before the offset is read, so the shake is fetched after any impact of this
    // step.
    BannerStep();
    if (mGame)
        mShake = mGame->BlastOffset();
    // The banner follows the shake while it touches the floor, which includes its final rest, and
    // not in flight.
    const sf::Vector2f at(mBanner.x, mBanner.y + (mJustBounced ? mShake.y : 0.f));
    mWonBanner->setPosition(at);
    mLostBanner->setPosition(at);
}

void GameOver::Draw(sf::RenderWindow& window)
{
    const sf::Vector2u size = window.getSize();
    const float cx = size.x * 0.5f;
    const float cy = size.y * 0.5f;
    mPanel.DrawBackdrop(mCore, {cx, cy + 50.f + mShake.y});
    SparseSprite::DrawWhole(window, mResult == 2 ? *mWonBanner : *mLostBanner);

    // One value drives both the fade and a slide of 30 pixels upwards: halfway through, the texts
    // stand 15 pixels low at an alpha of 127.
    const float f = mTextAppearance / 100.f;
    const float d = (1.f - f) * 30.f;
    const sf::Color colour(255, 255, 255, static_cast<sf::Uint8>(f * 255.f));
    const bool pad = mInputManager->mPadActive;
    const bool last = IsLastStage();
    const bool won = mResult == 2;

    mPanel.DrawIcon(window, pad ? "B" : "ESC", {cx - 260.f, cy + 110.f + d}, colour);
    // After a win A or Enter means the next level, so replay gets a key of its own; after a loss
    // the A or Enter icon takes this place as the retry.
    if (won && !last)
        mPanel.DrawIcon(window, pad ? "Y" : "KR", {cx - 260.f, cy + 60.f + d}, colour);
    if (!last)
        mPanel.DrawIcon(window, pad ? "A" : "ENTER",
                        won ? sf::Vector2f(cx, cy + 60.f + d) : sf::Vector2f(cx - 260.f, cy + 60.f + d),
                        colour);

    // Everything from here on is text or belongs to it; without a font the icons above still show.
    if (!mPanel.mFont)
        return;
    TextParams text;
    text.color = colour;
    text.shadowColor = sf::Color(0, 0, 0, static_cast<sf::Uint8>(f * 160.f));
    text.shadowOffset = 3.f;
    text.size = 31;
    text.originX = 0.f;
    text.originY = 0.4f;
    if (!last)
    {
        text.x = cx - 225.f;
        text.y = cy + 60.f + d;
        DrawShadowText(*mPanel.mFont, won ? "Replay" : "Retry", text);
    }
    if (won)
    {
        // A copy, so that the changes for this label do not reach the ones drawn later from text.
        TextParams next = text;
        next.y = cy + 60.f + d;
        if (last)
        {
            next.size = 34;
            next.originX = 0.5f;
            next.x = cx;
            DrawShadowText(*mPanel.mFont,
                           mGameCore->mGameMode == Puzzle ? "Puzzle Mode Completed" : "Arcade Mode Completed",
                           next);
        }
        else
        {
            next.x = cx + 35.f;
            DrawShadowText(*mPanel.mFont, "Next level", next);
        }
    }
    text.x = cx - 225.f;
    text.y = cy + 110.f + d;
    DrawShadowText(*mPanel.mFont, "Back to level selection", text);

    if (mOfferUndo)
    {
        // Above the retry: after a careless last drop this is the quickest way on. No picture
        // for every key a player may bind: a key cap with the key's name stands in.
        const float y = cy + 10.f + d;
        const int32_t padButton = mGameCore->GetBinding("gamepad_undo");
        if (pad && padButton == Gamepad::kX)
            mPanel.DrawIcon(window, "X", {cx - 260.f, y}, colour);
        else
        {
            TextParams key = text;
            key.size = 20;
            key.shadowOffset = 0.f;
            key.color = sf::Color(30, 40, 60, colour.a);
            key.originX = 1.f;
            key.x = cx - 245.f;
            key.y = y;
            const std::string name = pad ? KeyNames::Gamepad(padButton)
                                         : KeyNames::Keyboard(mGameCore->GetBinding("keyboard_undo"));
            // Allows 12 pixels a character and 7 on either side: a one-letter name gives 26, nine
            // letters give 122.
            const float width = 12.f * static_cast<float>(name.size()) + 14.f;
            sf::RectangleShape cap(sf::Vector2f(width, 30.f));
            // Anchored at its right edge, so a long name widens the cap to the left, away from the
            // label beside it.
            cap.setOrigin(width, 15.f);
            cap.setPosition(cx - 238.f, y);
            cap.setFillColor(sf::Color(235, 240, 248, colour.a));
            cap.setOutlineColor(sf::Color(120, 130, 150, colour.a));
            cap.setOutlineThickness(2.f);
            // The cap goes first because the name is drawn on top of it.
            window.draw(cap);
            DrawShadowText(*mPanel.mFont, name, key);
        }
        text.y = y;
        DrawShadowText(*mPanel.mFont, "Undo last drop", text);
    }

    // The run against the personal record between the banner and the choices, and the stars a
    // win earned along the panel's foot.
    TextParams info = text;
    info.size = 20;
    info.originX = 0.5f;
    info.x = cx;
    if (!mResultLine.empty())
    {
        // Shares its height with the undo row, but the two never meet: this line is filled after a
        // win, undo is offered after a loss.
        info.y = cy + 8.f + d;
        DrawShadowText(*mPanel.mFont, mResultLine, info);
    }
    if (!mRecordLine.empty())
    {
        // Under the result of a win; at the panel's foot after a loss.
        info.y = (won ? cy + 32.f : cy + 150.f) + d;
        DrawShadowText(*mPanel.mFont, mRecordLine, info);
    }
    // Takes the place at the foot that the record line has after a loss.
    if (won && mStars > 0)
        StarShape::DrawRow(window, {cx - 36.8f, cy + 150.f + d}, 16.f, mStars, colour.a);
    if (mNewRecord)
    {
        // The last use of info, so its size and colour need not be put back.
        info.size = 26;
        info.color = sf::Color(255, 218, 47, colour.a);
        info.x = cx + 170.f;
        info.y = cy + 150.f + d;
        DrawShadowText(*mPanel.mFont, "New record", info);
    }
}

} // namespace KV
