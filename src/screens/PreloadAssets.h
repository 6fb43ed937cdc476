#pragma once

#include "Interfaces/TScreen.h"

#include <cstddef>

namespace KV
{

// The first screen: shows the loading picture, loads the assets the menus, the game and the
// backgrounds share, fades the frame to black (taking in the menu backdrop's pictures
// meanwhile) and hands over to the main menu.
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
    void OnDeactivate() override;

    sf::Sprite* mLoadingPicture = nullptr;
    bool mFadeOutStarted = false;
    bool mLoadingDone = false;

private:
    // Takes one pending window event and drops it, so the desktop sees the window responding
    // while the loading runs on the main thread.
    void PumpOneEvent();
    void StartDecoding();
    void LoadStage1();
    void LoadStage2();
    // Loads the next entry of the last stage (the menu backdrop's pictures): false when all
    // are in, or, without `wait`, when the next picture is still being decoded.
    bool LoadNextStage3Entry(bool wait);
    // Loads what is left, waiting as needed, and ends the decoding run.
    void FinishLoading();
    size_t mNextStage3Entry = 0;
};

} // namespace KV
