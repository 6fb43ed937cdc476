#pragma once

#include "Effects/BandCache.h"
#include "Effects/GlowGroup.h"
#include "Effects/OverlayTiles.h"
#include "Effects/SparseSprite.h"
#include "Effects/SpriteBatch.h"
#include "Effects/SwayRows.h"
#include "Effects/SwayingSprite.h"
#include "Interfaces/TScreen.h"

#include <SFML/Graphics.hpp>

#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace KV
{

class BGArcadeSystem;
class ShaderAsset;
class TGamePlay;

// The animated backdrop of the gameplay screen: parallax layers that follow the blast shake,
// rows of scrolling and pulsing light shapes, glows, rising sparks, a swaying layer and the
// vignette.
class BackgroundArcade : public TScreen
{
public:
    BackgroundArcade();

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

    // One update's worth of the three rows' scrolling (also used by tests).
    void AdvancePhases();
    // Alpha of the hexagon row's shape j for the current phase, before the layer factors.
    int HexagonBrightness(int j) const;
    // Under a software renderer the composed backdrop is redrawn this many bands, one a frame.
    static constexpr unsigned int kWholeCacheBands = 3;
    // Where those bands meet in a window `height` rows tall: near equal thirds, moved off the
    // scrolling rows (a row cut by an edge would show its two parts a step apart).
    static std::vector<unsigned int> WholeCacheEdges(unsigned int height);

    // The sway's cache: where its bands meet (rows of the swaying picture) and how fast each
    // band sways, as a share of the top row's shift; none when the picture is empty.
    static constexpr unsigned int kSwayCacheBands = 3;
    static void SwayCacheBands(const AlphaMask& mask, std::vector<unsigned int>& edges, std::vector<float>& rates);

    sf::Vector2f mCenter;
    sf::Vector2f mShakeOffset;
    // The gameplay screen whose blast shake the layers follow; set when the screens are
    // registered.
    const TGamePlay* mGame = nullptr;
    std::vector<sf::Sprite*> mLayers;
    float mHexagonPhase = 0.f;
    float mRasterPhase = 0.f;
    float mCurvyPhase = 0.f;
    BGArcadeSystem* mSparkSystem = nullptr;
    // When the last spark burst left, on the spark system's clock (real time in the game; a
    // test or a still capture can give the system a clock of its own).
    sf::Time mLastSparkBurst;
    // The time the glows and the swing move by: stands where it was while the player asks for
    // reduced motion.
    float mMotionTime = 0.f;
    bool mStill = false;
    ShaderAsset* mSwingShader = nullptr;
    std::mt19937 mRandom;
    sf::Sprite* mVignette = nullptr;

private:
    // Filled tiles of the big, mostly empty pictures, parallel to mLayers; unbuilt entries
    // draw the whole sprite.
    std::vector<SparseSprite> mTiles;
    SparseSprite mVignetteTiles;
    GlowGroup mUpperGlows;
    GlowGroup mLowerGlows;
    // The glows' places in mLayers when their groups keep them as masks (the one drawn alone
    // as well keeps its texture and the asset manager's sprite).
    static constexpr int kGlowPictures = 10;
    static constexpr int kGlowDrawnAlone = 8;
    std::array<sf::Sprite, kGlowPictures> mGlowSprites;
    bool mGlowsMasked = false;
    static std::string GlowFile(int i);
    // Decodes the ten glows and hands each group its five; false (no masks kept) without
    // shaders or when a group cannot keep its glows so.
    bool KeepGlowsAsMasks();
    // The swaying layer, row by row over its filled texels.
    SwayingSprite mSway;
    float mSwingIntensity = 0.f;
    SpriteBatch mRowBatch;
    // The far layer with the two groups of glows summed onto it, while nothing shakes: their
    // only motion is the glows' slow breathing.
    BandCache mFarCache;
    // Under a software renderer: everything, while nothing shakes (see Draw).
    BandCache mWholeCache;
    // Under a software renderer: the swaying layer alone, in its own picture's texels, laid
    // over the frame (or the composed backdrop's bands) from there (see Draw).
    BandCache mSwayCache;
    // Brings the sway's cache up to the current swing; false when it cannot be had (the layer is
    // then drawn itself).
    bool RefreshSwayCache(bool shaking);
    // Under a software renderer the sway's rows are worked out on the CPU (see SwayRows) and
    // written into its cache's band, from the layer's picture kept in memory while the stage is
    // shown; false when they cannot be written (the strips draw the band instead).
    // The layer's texture is then released: the rows are all the sway needs.
    SwayRows mSwayRows;
    std::vector<std::uint8_t> mSwayStaging;
    bool WriteSwayBand(sf::RenderTarget& target, float topShift, bool withOverlay);
    // Under a software renderer, at rest, the front layer and the vignette stand still over the
    // swaying layer, all on whole pixels: they are laid over the sway's rows where the cache is
    // written (see OverlayTiles), and the cache, holding all three, goes over the frame through
    // mOverTiles, where drawing the two over the window cost more than the sway itself. A shake
    // moves the three apart: the cache then holds the sway alone (rewritten whole as the shake
    // starts and as it ends).
    OverlayTiles mOverSway;
    SparseSprite mOverTiles;
    bool mSwayCacheHoldsOver = false;
    void KeepOverSway();
    // The window's top-left pixel in the sway's picture at rest, when the front layer and the
    // vignette stand there on whole pixels and the vignette is drawn at its own size.
    bool OverSwayCorner(sf::Vector2i& corner) const;
    bool OverlaysSway() const;
    sf::Vector2i mOverCorner;
    sf::Vector2u mOverWindow;
    // Whether the sway's rows are to be worked out on the CPU here (a software renderer).
    bool UsesSwayRows() const;
    void KeepSwayRows();
    // The sway's shift at the top row, in texels of its picture: 3 % of its width, times the
    // swing (what the swinging shader gives).
    float SwayTopShift() const { return mSwingIntensity * 0.03f * static_cast<float>(SwayPictureSize().x); }
    // The swaying layer's picture size (its texture may be released, see KeepSwayRows).
    sf::Vector2u SwayPictureSize() const
    {
        const sf::IntRect rect = mLayers[1]->getTextureRect();
        return sf::Vector2u(static_cast<unsigned int>(std::abs(rect.width)),
                            static_cast<unsigned int>(std::abs(rect.height)));
    }
    bool mWasShaking = false;
    // This frame shakes under a software renderer: the layers that can stand on whole pixels
    // do (see Draw).
    bool ShakesOnWholePixels() const { return mShakeOffset != sf::Vector2f() && mCore->mSoftwareRenderer; }
    // Every layer from the far one (unless the far cache gave it, with the glows) to the
    // vignette, into `target`; the swaying layer from its cache when `swayCached`.
    void DrawScene(sf::RenderTarget& target, bool farCached, bool swayCached);
    void PlaceVignette();
    void DrawLayer(sf::RenderTarget& target, size_t index, const sf::Vector2f& at, int alpha,
                   const sf::BlendMode& blend);
    void DrawGlowGroups(sf::RenderTarget& target, double t, const sf::Vector2f& s, float w);
    // Where each group's glows stand and how strongly they shine at time `t`, shaken by `s`.
    void PlaceGlows(double t, const sf::Vector2f& s, float w,
                    std::array<GlowGroup::Glow, GlowGroup::kGlows>& upper,
                    std::array<GlowGroup::Glow, GlowGroup::kGlows>& lower);
    // Under a software renderer the far layer's picture is kept in memory instead of as a
    // texture, and the rows of the backdrop's back, the far layer with both groups' light
    // added, are worked out on the CPU and written into the composed backdrop's texture
    // (mWholeCache), at rest a band at a time and whole in a shaking frame: one write and the
    // copy the cache is put on screen with anyway, where the renderer spent a copy of the far
    // layer and two additive passes over the glows' light on every band (about a third of a
    // gameplay frame's backdrop). The same texels: the far layer stands on whole pixels, and
    // the light is rounded and added as its additive pass does.
    // Held through a pointer: assigning an empty sf::Image keeps the pixels' memory.
    std::unique_ptr<sf::Image> mFarPicture;
    std::vector<std::uint8_t> mBackStaging;
    bool UsesFarRows() const;
    // Whether the rows can stand in for the far layer and the glows in this window: the far
    // layer on whole pixels at rest and the curvy row, blended otherwise than by adding, clear
    // of the glows (the rows are drawn over the light).
    bool FarRowsFit() const;
    void KeepFarRows();
    // Gives the far layer its texture back (the rows cannot be used); the picture is freed.
    void ReleaseFarRows();
    // Writes the back's rows `top` to `bottom` (of the window) into `texture` (window-sized,
    // its rows kept bottom row first, as a render texture keeps them); false when they could
    // not be written.
    bool WriteBackRows(const sf::Texture& texture, bool bgra, unsigned int top, unsigned int bottom);
    // The rows of the band `target` (the composed backdrop) is drawing, from its scissor box.
    bool WriteBackBand(sf::RenderTarget& target);
    // The glow groups may be drawn before the rows (into the cache) where no row they could
    // cover blends other than by adding: the curvy row's box stays clear of both groups.
    static bool GlowsClearOfCurvyRow(const sf::Vector2u& size);
};

} // namespace KV
