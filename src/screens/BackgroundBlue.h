#pragma once

#include "Effects/BandCache.h"
#include "Effects/LightUnderLayer.h"
#include "Effects/SparseSprite.h"
#include "Interfaces/TScreen.h"

#include <SFML/Graphics.hpp>

#include <vector>

namespace KV
{

class BGBlueSystem;

// The animated backdrop of the menus: slowly turning and drifting layers, two breathing
// foreground glows, floating motes and the vignette.
class BackgroundBlue : public TScreen
{
public:
    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override {}
    void HandleEvent(const sf::Event& event) override { (void)event; }
    void HandleMessage(int32_t message) override { (void)message; }
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
    // Under a software renderer: the opaque back layer covers the window wherever it stands.
    bool CoversWindow() const override;
    void UpdateLayout() override;
    // The layers' pictures are decoded only while this backdrop is on show (the menus and the
    // game never show both backdrops at once).
    void OnActivate() override;
    void OnDeactivate() override;

    sf::Vector2f mCenter;
    std::vector<sf::Sprite*> mLayers;
    BGBlueSystem* mMoteSystem = nullptr;
    // When the last motes were spawned, on the mote system's clock.
    sf::Time mLastMotes;
    // The time the layers move by: stands where it was while the player asks for reduced motion.
    float mMotionTime = 0.f;
    bool mStill = false;
    sf::Sprite* mVignette = nullptr;

private:
    void PlaceLayers();
    void DrawLayer(sf::RenderTarget& target, size_t index,
                   const sf::RenderStates& states = sf::RenderStates());
    // Filled tiles of the mostly empty layers, parallel to mLayers.
    std::vector<SparseSprite> mTiles;
    SparseSprite mVignetteTiles;
    // The five back layers (the opaque far one, the drift, the two hinged ones and the still
    // one), which move by a few pixels a second at most, composed in one texture.
    BandCache mBackLayers;
    // The motes, which only add light, drawn after the vignette instead of beneath it, so that
    // the vignette can be composed with the back layers (see Draw).
    LightUnderLayer mUnderVignette;
    // This frame's motes go over a picture that holds the vignette already.
    bool mVignetteComposed = false;
    std::vector<sf::FloatRect> mMoteBounds;
};

} // namespace KV
