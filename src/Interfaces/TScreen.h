#pragma once

#include "Classes/Core.h"

#include <SFML/Graphics.hpp>
#include <SFML/System.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace KV
{

// Style of DrawShadowText: colours, shadow offset, rotation, size, position and the anchor
// as a fraction of the text's extent.
struct TextParams
{
    sf::Color color = sf::Color::White;
    sf::Color shadowColor = sf::Color::Black;
    float shadowOffset = 0.f;
    float rotation = 0.f;
    bool bold = false;
    unsigned int size = 30;
    float x = 0.f;
    float y = 0.f;
    float originX = 0.f;
    float originY = 0.f;
};

// Everything the player sees is a screen. Screens are stacked: the main loop updates and draws
// every active one in registration order.
class TScreen
{
public:
    TScreen() = default;
    virtual ~TScreen();

    virtual void LoadContent() = 0;
    virtual void UnloadContent() = 0;
    virtual void HandleInput() = 0;
    virtual void HandleEvent(const sf::Event& event) = 0;
    virtual void HandleMessage(int32_t message) { (void)message; }
    virtual void Update() = 0;
    virtual void Draw(sf::RenderWindow& window) = 0;
    // Whether the coming Draw paints every pixel of the window with opaque pixels, as the first
    // screen drawn: the frame is then not cleared first (a software renderer pays for every
    // cleared pixel, some 4 MB a frame).
    virtual bool CoversWindow() const { return false; }
    virtual void UpdateLayout() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}

    // Layout area (1024 x 720) to window coordinates: the area is centred in the window.
    sf::Vector2f LayoutToWindow(const sf::Vector2f& point) const;
    void DrawShadowText(const sf::Font& font, const std::string& text, const TextParams& params);
    // The two labels DrawShadowText draws, shadow first, placed in window coordinates.
    static std::array<sf::Text, 2> ShadowTextLabels(const sf::Font& font, const std::string& text,
                                                    const TextParams& params);
    void BeginFadeIn();
    // From full view, or from where a fade-in that is still running has got to.
    void BeginFadeOut();
    void UpdateFade();
    void StartLoading();
    void DrawLoadingScreen();

    Core* mCore = nullptr;
    ScreenManager* mScreenManager = nullptr;
    AssetManager* mAssetManager = nullptr;
    ParticleManager* mParticleManager = nullptr;
    InputManager* mInputManager = nullptr;
    ConfigManager* mConfigManager = nullptr;
    MessageQueue* mMessages = nullptr;
    MusicPlayer* mMusicPlayer = nullptr;
    GameCore* mGameCore = nullptr;
    float mStep = 1.f / 120.f;
    float mTime = 0.f;
    sf::Clock mActivationClock;
    bool mLoadInBackground = false;
    bool mLoading = false;
    std::unique_ptr<sf::Thread> mLoadThread;
    // Written by a background loader while the main thread draws the progress.
    std::atomic<int32_t> mItemsLoaded{0};
    int32_t mItemsTotal = 0;
    std::atomic<bool> mLoadDone{false};
    float mShownProgress = 0.f;
    float mProgress = 0.f;
    sf::Sprite* mLoadingText = nullptr;
    sf::Sprite* mLoadingHexagon = nullptr;
    std::string mID;
    bool mActive = false;
    bool mLoaded = false;
    bool mFocused = false;
    float mFadeValue = 100.f;
    float mFadeAlpha = 1.f;
    int8_t mFadeDirection = 1;
    bool mFading = false;
};

} // namespace KV
