#pragma once

#include "Classes/MenuManager.h"
#include "Interfaces/TScreen.h"
#include "screens/OverlayPanel.h"
#include "screens/PointerTracker.h"

namespace KV
{

class TGamePlay;
class TStageSelect;
class SoundAsset;

// The pause menu over the darkened board: resume, restart the stage, back to the level
// selection, back to the main menu, or end the program.
class GamePauseMenu : public TScreen
{
public:
    enum Action
    {
        ActionNone = 0,
        ActionResume = 1,
        ActionRestart = 2,
        ActionLevelSelect = 3,
        ActionMainMenu = 4
    };

    static constexpr int32_t kInputDelayMs = 50;

    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void HandleMessage(int32_t message) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
    void UpdateLayout() override;
    void OnActivate() override;

    OverlayPanel mPanel;
    MenuManager mMenu;
    SoundAsset* mSoundSelect = nullptr;
    SoundAsset* mSoundClick = nullptr;
    int mAction = ActionNone;
    PointerTracker mPointer;
    sf::Clock mClock;
    sf::Vector2f mCenter;

    // The gameplay screen this overlay is shown over; set when the screens are registered.
    TGamePlay* mGame = nullptr;
    // The level selection, told which stage to show selected when the player goes back to it.
    TStageSelect* mStageSelect = nullptr;

private:
    void Close(int action, bool fromMenuItem);
    // Back to the level selection or the main menu, through a fade to black.
    void Leave(int action);
    void PlaceMenu();
};

} // namespace KV
