#pragma once

#include "Classes/MenuManager.h"
#include "Interfaces/TScreen.h"
#include "screens/ControlsPage.h"
#include "screens/PointerTracker.h"

#include <map>
#include <string>

namespace KV
{

class SoundAsset;

// The title screen: logo, partner logos, version and a menu with the main page (continue,
// new game, options, credits, quit), the options page (video mode, fullscreen, sound and
// music switches and volumes, vibration, reduced motion) and the Controls page behind it. Starts the music,
// starts new games (asking first when a save exists) and hands over to the level selection.
class MenuMain : public TScreen
{
public:
    // What the screen does when the fade started for it completes.
    enum PendingAction
    {
        PendingNone = 0,
        PendingLevelSelect = 1,
        PendingQuit = 4
    };

    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void HandleMessage(int32_t message) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
    void UpdateLayout() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Video mode index 0..2 for a configured screen height (768, 720, 800; others give 0).
    static unsigned VideoModeIndexForHeight(int32_t height);
    static sf::Vector2u VideoModeSize(unsigned index);

    MenuManager mMenu;
    SoundAsset* mSoundSelect = nullptr;
    SoundAsset* mSoundClick = nullptr;
    const sf::Font* mFont = nullptr;
    sf::Sprite* mLogo = nullptr;
    sf::Sprite* mTovelLogo = nullptr;
    sf::Sprite* mMarLogo = nullptr;
    std::map<std::string, sf::Sprite*> mIcons;

    // Values the options page edits.
    unsigned mVideoModeIndex = 0;
    bool mSoundEnabled = true;
    bool mMusicEnabled = true;
    bool mVibration = true;
    bool mReduceMotion = false;
    bool mFullscreen = false;
    float mSoundVolume = 1.f;
    float mMusicVolume = 0.5f;
    bool mMusicEnabledApplied = true;

    bool mHasSave = false;
    // Set by the confirmation screen when the player agrees to replace the save.
    bool mNewGameRequested = false;
    int mPendingAction = PendingNone;
    float mYShift = 0.f;
    std::string mVersionText;
    // Where the cancel hint's icon sits, from the window's middle: the middle of the hint's gap.
    float mCancelIconOffset = -112.f;
    PointerTracker mPointer;
    ControlsPage mControls;
    bool mWindowActivated = false;
    // "Menu ready" has been logged since the last activation.
    bool mReadyLogged = false;

private:
    void LoadOptionValues();
    void StartNewGame(bool playSound);
    void StartQuit();
    void ApplyOptions();
    void CancelOptions();
    void PlaceMenuPages();
    void PlacePartnerLogos();
    void GoToLevelSelect();
    sf::Vector2i Pointer() const;

    // The music player's playlist, reached through these so the menu reads as what it does.
    void MusicStartPlaylist();
    void MusicPlay();
    void MusicPause();
    void MusicStop();
    bool MusicPlaying() const;
    void MusicPreviewVolume();
};

} // namespace KV
