#pragma once

#include "Interfaces/TScreen.h"
#include "screens/OverlayPanel.h"
#include "screens/PointerTracker.h"

#include <functional>

#include <map>
#include <string>

namespace KV
{

class SoundAsset;

// Asks, over the darkened main menu, whether a new game may replace the existing save.
// YES (Return, A or a click on it) tells the main menu to start the new game; NO (Escape,
// B, Back or a click on it) only closes the panel.
class MenuConfirm : public TScreen
{
public:
    enum Highlight
    {
        HighlightNone = 0,
        HighlightYes = 1,
        HighlightNo = 2
    };

    // Input counts only this long after the screen opened.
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
    void OnDeactivate() override;

    OverlayPanel mPanel;
    std::map<std::string, sf::Sprite*> mImages;
    SoundAsset* mSoundSelect = nullptr;
    SoundAsset* mSoundClick = nullptr;
    float mContentAlpha = 0.f;
    bool mAnswered = false;
    int mHighlight = HighlightNone;
    PointerTracker mPointer;
    sf::Clock mClock;
    sf::Vector2f mCenter;
    // What a "yes" sets off (the main menu's new game); set when the screens are registered.
    std::function<void()> mOnYes;

private:
    void PlaceImages();
    void Answer(bool yes);
    void SetMainMenuFocus(bool focused);
    // Which button the pointer is over: HighlightYes, HighlightNo or HighlightNone.
    int ButtonUnderPointer() const;
};

} // namespace KV
