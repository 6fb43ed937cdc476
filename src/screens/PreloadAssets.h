#pragma once

#include "Interfaces/TScreen.h"

namespace KV
{

// The first screen: shows the loading picture, loads the assets the menus, the game and the
// backgrounds share, fades the frame to black and hands over to the main menu.
class PreloadAssets : public TScreen
{
public:
    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void HandleMessage(int32_t message) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;

    sf::Sprite* mLoadingPicture = nullptr;
    bool mFadeOutStarted = false;

private:
    // Takes one pending window event and drops it, so the desktop sees the window responding
    // while the loading runs on the main thread.
    void PumpOneEvent();
    void StartDecoding();
    void LoadStage1();
    void LoadStage2();
    void LoadStage3();
};

} // namespace KV
