/*
 * Runs the pause menu as an overlay that freezes play while it is up and routes the player's
 * choice. HandleInput only records the choice in mAction and starts the panel closing. The switch
 * of screens happens later in HandleMessage, when Update's OverlayClosed message arrives for
 * resume and restart, or when the screen fade reports black for the two ways out to other menus.
 * mAction links these steps: while it is set, input is ignored, and it is cleared once the choice
 * has been carried out or the menu opens again.
 */
#include "screens/GamePauseMenu.h"

#include "Classes/AssetManager.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/ScreenManager.h"
#include "Interfaces/TGamePlay.h"
#include "Interfaces/TStageSelect.h"
#include "Platform/Gamepad.h"

namespace KV
{

void GamePauseMenu::LoadContent()
{
    mCore->mLog << "GamePauseMenu::LoadContent() Loading content..." << std::endl;
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenter = sf::Vector2f(size.x * 0.5f, size.y * 0.5f);
    mPanel.Load(mAssetManager, true);

    mMenu.SetOwner(this, mCore, &mCore->mWindow);
    mMenu.AddPage("pause_menu");
    // PlaceMenu reads mCenter and the panel's font, so it comes after the size is taken and
    // mPanel.Load has run.
    PlaceMenu();
    mMenu.AddMenuItem(std::make_unique<MenuItem>("resume", "Resume"));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("restart", "Restart level"));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("backlevel", "Back to level selection"));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("backmenu", "Quit to main menu"));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("quit", "Quit to windows"));
    mMenu.FadeIn(1.f);

    mSoundSelect = mAssetManager->LoadSound("sound_menu_sel", "data/menuSelected.wav");
    mSoundClick = mAssetManager->LoadSound("sound_menu_click", "data/menuClick.wav");
    mCore->mLog << "GamePauseMenu::LoadContent() Content loaded" << std::endl;
}

void GamePauseMenu::UnloadContent()
{
    mCore->mLog << "GamePauseMenu::UnloadContent() Unloading content" << std::endl;
}

// The layout hangs off the window's centre, so it must be set again whenever mCenter changes. In
// an 800 x 600 window the centre is 400, 300 and the layout starts at 120, 230.
void GamePauseMenu::PlaceMenu()
{
    MenuPageLayout layout;
    layout.x = mCenter.x - 280.f;
    layout.y = mCenter.y - 70.f;
    layout.valueColumn = 0.f;
    layout.lineSpacing = 50.f;
    layout.font = mPanel.mFont;
    layout.characterSize = 40;
    mMenu.SetLayout(layout);
}

void GamePauseMenu::UpdateLayout()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenter = sf::Vector2f(size.x * 0.5f, size.y * 0.5f);
    PlaceMenu();
    mMenu.ResetPointer();
    // The panel sits 50 pixels below the centre, the same offset Draw hands to DrawBackdrop;
    // change both together.
    if (mPanel.mPanel)
        mPanel.mPanel->setPosition(mCenter.x, mCenter.y + 50.f);
}

void GamePauseMenu::OnActivate()
{
    mPanel.StartOpening();
    // HandleInput measures kInputDelayMs from this restart, so the key press that opened the menu
    // has a moment to pass.
    mClock.restart();
    mMenu.FadeIn(2.f);
    if (mGame)
        mGame->SetPaused(true);
    mPointer.Reset(sf::Mouse::getPosition(mCore->mWindow));
    // A choice of an earlier visit must not act on this one's messages.
    mAction = ActionNone;
    mCore->mLog << "GamePauseMenu::OnActivate() Paused" << std::endl;
}

void GamePauseMenu::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

// First half of every choice but quitting. Setting mAction blocks further input and tells
// HandleMessage which message to wait for. The selection sound is kept for choices made on a menu
// line; a resume by key or button is silent.
void GamePauseMenu::Close(int action, bool fromMenuItem)
{
    mAction = action;
    mPanel.StartClosing();
    mMenu.FadeOut(3.f);
    if (fromMenuItem)
        mSoundSelect->Play(100.f, 1.f);
}

// Starts the way out to another menu without switching any screen; HandleMessage does that when
// CoreFadeBlack arrives.
void GamePauseMenu::Leave(int action)
{
    mCore->mLog << "GamePauseMenu::HandleInput() "
                << (action == ActionLevelSelect ? "Back to the level selection" : "Quit to main menu")
                << std::endl;
    Close(action, true);
    // The game stays paused while the frame fades to black: it is being left, and a result
    // reached meanwhile would open the game-over screen over the menus.
    mCore->StartScreenFade(1.f, 0.f, 1.f);
}

void GamePauseMenu::HandleInput()
{
    // Nothing more once a choice is made: the panel closes, or shrinks and waits for the fade.
    if (mClock.getElapsedTime().asMilliseconds() < kInputDelayMs ||
        mPanel.mState == OverlayPanel::State::Closing || mAction != ActionNone)
        return;
    InputManager& input = *mInputManager;
    if (input.KeyPressed(sf::Keyboard::Up) || input.PadAxisPressed(InputManager::kLeftStickUp) ||
        input.PadButtonPressed(Gamepad::kDpadUp))
    {
        mGameCore->mMouseInUse = false;
        mMenu.SelectPrevious();
    }
    if (input.KeyPressed(sf::Keyboard::Down) || input.PadAxisPressed(InputManager::kLeftStickDown) ||
        input.PadButtonPressed(Gamepad::kDpadDown))
    {
        mGameCore->mMouseInUse = false;
        mMenu.SelectNext();
    }

    // The shortcut is tested together with the Resume line and ahead of the others, so it wins if
    // another line was activated in the same frame.
    const bool resumeKey = input.KeyPressed(sf::Keyboard::Escape) || input.PadButtonPressed(Gamepad::kB) ||
                           input.PadButtonPressed(Gamepad::kBack);
    if (resumeKey || mMenu.WasActivated("resume"))
    {
        mCore->mLog << "GamePauseMenu::HandleInput() Resume" << std::endl;
        Close(ActionResume, !resumeKey);
        // Play runs on from here, while the panel is still closing; the focus goes back to the
        // gameplay screen only when OverlayClosed arrives.
        if (mGame)
            mGame->SetPaused(false);
        mCore->mShowCursor = false;
    }
    else if (mMenu.WasActivated("restart"))
    {
        mCore->mLog << "GamePauseMenu::HandleInput() Restart level" << std::endl;
        Close(ActionRestart, true);
        if (mGame)
        {
            // The stage is reset while still paused and released afterwards, so play resumes on
            // the new board and not on the old one.
            mGame->RestartLevel();
            mGame->SetPaused(false);
        }
        mCore->mShowCursor = false;
    }
    else if (mMenu.WasActivated("backlevel"))
        Leave(ActionLevelSelect);
    else if (mMenu.WasActivated("backmenu"))
        Leave(ActionMainMenu);
    else if (mMenu.WasActivated("quit"))
    {
        mCore->mLog << "GamePauseMenu::HandleInput() Quit to windows" << std::endl;
        mCore->Quit(0);
    }
}

// Finishes what HandleInput began. Each message counts only together with a matching mAction: the
// panel closing during a way out to the menus does nothing here, and neither does a black frame
// from a fade this menu did not start.
void GamePauseMenu::HandleMessage(int32_t message)
{
    if (message == MenuSelectionMoved)
    {
        mSoundClick->Play(100.f, 1.f);
        return;
    }
    if (message == OverlayClosed && (mAction == ActionResume || mAction == ActionRestart))
    {
        mScreenManager->DeactivateScreen(this);
        if (mGame)
            mGame->ReturnFocus();
        mAction = ActionNone;
    }
    else if (message == CoreFadeBlack && (mAction == ActionLevelSelect || mAction == ActionMainMenu))
    {
        // The switch waits for the black frame rather than the panel, which has shrunk away
        // long before: switching then would cut the fade short with a jump to black.
        const bool toLevels = mAction == ActionLevelSelect;
        // Cleared before the switch, so a second black-frame message cannot repeat it; toLevels
        // keeps the answer for the lines below.
        mAction = ActionNone;
        if (toLevels)
            if (TStageSelect* levels = mStageSelect)
                levels->SelectStage(mGameCore->mGameMode, mGameCore->mLevelIndex);
        // The background and the gameplay screen leave along with this overlay, since the menus
        // bring their own background. The fade back in starts last, once the new screens are
        // active.
        mScreenManager->DeactivateScreen("bg_arcade");
        mScreenManager->DeactivateScreen("game_main");
        mScreenManager->DeactivateScreen(this);
        // The stage's pictures go before the menu's are decoded, so both are never held.
        mCore->NudgeRendererToFree();
        mScreenManager->ActivateScreen("bg_blue", false);
        mScreenManager->ActivateScreen(toLevels ? "menu_levelselect" : "menu_main", true);
        mCore->StartScreenFade(0.f, 1.f, 1.f);
    }
}

void GamePauseMenu::Update()
{
    // Once a choice is made the cursor belongs to what comes next.
    if (mPanel.mState != OverlayPanel::State::Closing && mAction == ActionNone)
    {
        mPointer.Step(sf::Mouse::getPosition(mCore->mWindow), mGameCore->mMouseInUse);
        mCore->mShowCursor = mGameCore->mMouseInUse;
    }
    mMenu.UpdateFade();
    // A true result from Step is posted as a message instead of being acted on here, so
    // HandleMessage is the one place where the overlay is taken down.
    if (mPanel.Step(19.5f) && mMessages)
        mMessages->push_back(OverlayClosed);
    mPanel.ApplyToSprite(1.f);
    mMenu.Update();
}

void GamePauseMenu::Draw(sf::RenderWindow& window)
{
    const sf::Vector2u size = window.getSize();
    mPanel.DrawBackdrop(mCore, {size.x * 0.5f, size.y * 0.5f + 50.f});
    mMenu.Draw();
}

} // namespace KV
