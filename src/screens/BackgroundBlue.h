#pragma once

#include "Effects/BandCache.h"
#include "Effects/LayerRows.h"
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

    // Under a software renderer the cache's bands are not drawn but composed on the CPU from
    // the layers' pictures kept in memory (LayerRows), and the layers' textures are freed: the
    // renderer shaded some ten layers over every pixel of a band, the dearest part of a menu
    // frame. Parallel to mLayers, then the vignette.
    std::vector<KeptPicture> mKept;
    // How many of them are made; while they are being made (one a frame, as the decoder has
    // them, when the textures are there to draw from meanwhile) the cache stands still.
    size_t mKeptCount = 0;
    bool mKeeping = false;
    // The cache's time while the pictures are being made.
    float mHeldMotion = 0.f;
    // The layers' textures are gone (freed for the kept pictures, or not decoded).
    bool mTexturesFreed = false;
    // The pictures could not be kept (or a band not written): the layers are drawn as before
    // until the backdrop is shown again.
    bool mRowsOff = false;
    std::vector<LayerRows::Layer> mRowLayers;
    std::vector<std::uint8_t> mRowStaging;

    bool RowsReady() const { return !mKeeping && mKeptCount == mKept.size() && !mKept.empty(); }
    // Starts making the kept pictures: at once when the layers' textures are not there to draw
    // from meanwhile, else one a frame (KeepNextPicture).
    void StartKeepingPictures(bool texturesHeld);
    // Makes the next kept picture once the decoder has it (or waiting for it); false when
    // there was none to make or it could not be made.
    bool KeepNextPicture(bool wait);
    // Has the decoder's workers decode the pictures to keep.
    void PrefetchKeptPictures();
    void FinishKeepingPictures();
    // Back to drawing the layers from their textures.
    void GiveUpKeptPictures();
    void ReleaseKeptPictures();
    // Writes the band `target` (the cache) is drawing into its texture; false when it cannot.
    bool WriteLayerRows(sf::RenderTarget& target, bool withVignette);
};

} // namespace KV
