#include "screens/BackgroundArcade.h"

#include "Classes/AssetManager.h"
#include "Classes/ConfigManager.h"
#include "Classes/ParticleManager.h"
#include "Classes/ScreenManager.h"
#include "Effects/BGArcadeSystem.h"
#include "Effects/GlCalls.h"
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Interfaces/TGamePlay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace KV
{

namespace
{
const std::vector<std::string> kLayerKeys = {
    "bg_ar_l0",     "bg_ar_l1",     "bg_ar_l2",     "bg_ar_hexagon", "bg_ar_hexagon2", "bg_ar_curvy",
    "bg_ar_raster", "bg_ar_g1.png", "bg_ar_g2.png", "bg_ar_g3.png",  "bg_ar_g4.png",   "bg_ar_g5.png",
    "bg_ar_g6.png", "bg_ar_g7.png", "bg_ar_g8.png", "bg_ar_g9.png",  "bg_ar_g10.png"};
const char* const kSwayKey = "bg_ar_l1";
const char* const kFarKey = "bg_ar_l2";
} // namespace

namespace
{
uint8_t Alpha(double value)
{
    return static_cast<uint8_t>(std::min(255.0, std::max(0.0, value)));
}

// The layout is 720 rows tall, centred in the window: where its top row lands.
float LayoutTop(float windowHeight)
{
    return (windowHeight - 720.f) / 2.f;
}

// `at` on the nearest whole pixel when `whole` asks for it.
sf::Vector2f Placed(const sf::Vector2f& at, bool whole)
{
    return whole ? SparseSprite::OnWholePixels(at) : at;
}

// The rows' shapes, top and bottom in the layout: the hexagons 135 - 49 = 86 to
// 135 - 49 + 98 = 184 and the raster overlapping them, 200 - 40 = 160 to 240; the curvy shapes
// 610 - 40.5 = 569.5, 81 rows tall.
constexpr float kUpperRowsTop = 86.f;
constexpr float kUpperRowsBottom = 240.f;
constexpr float kCurvyRowTop = 569.5f;
constexpr float kCurvyRowHeight = 81.f;
} // namespace

BackgroundArcade::BackgroundArcade() : mRandom(static_cast<uint32_t>(std::time(nullptr))) {}

void BackgroundArcade::LoadContent()
{
    mCore->mLog << "BackgroundArcade::LoadContent() Loading content..." << std::endl;
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenter = sf::Vector2f(size.x / 2.f, size.y / 2.f);

    struct LayerInfo
    {
        std::string key;
        std::string file;
        bool smooth;
        float ox, oy;
    };
    std::vector<LayerInfo> layers = {
        {"bg_ar_l0", "bg_ar_l0.png", true, 700.f, 450.f},
        {"bg_ar_l1", "bg_ar_l1.png", true, 700.f, 450.f},
        {"bg_ar_l2", "bg_ar_l2.png", true, 700.f, 450.f},
        {"bg_ar_hexagon", "bg_ar_hexagon.png", true, 38.5f, 44.f},
        {"bg_ar_hexagon2", "bg_ar_hexagon2.png", true, 43.5f, 49.f},
        {"bg_ar_curvy", "bg_ar_curvy.png", true, 18.5f, 40.5f},
        {"bg_ar_raster", "bg_ar_raster.png", false, 47.5f, 40.f},
    };
    // The glows: the five upper ones hang from their top-left corner, the lower ones from
    // their top-right. The five upper and the five lower glows are each summed in one pass
    // (making the groups ready for it); kept as masks by their groups, they need no textures,
    // but for the one also drawn on its own (scaled up, under the sparks).
    // A software renderer is spared the summing shader: the groups sum their glows themselves.
    mUpperGlows.ComposeOnCpu(mCore->mSoftwareRenderer);
    mLowerGlows.ComposeOnCpu(mCore->mSoftwareRenderer);
    mGlowsMasked = KeepGlowsAsMasks();
    for (int i = 1; i <= kGlowPictures; ++i)
    {
        const std::string name = GlowFile(i);
        const float ox = i <= 5 ? 0.f : 595.f;
        mGlowSprites[static_cast<size_t>(i - 1)].setOrigin(ox, 0.f);
        layers.push_back({mGlowsMasked && i != kGlowDrawnAlone ? "" : name, name, true, ox, 0.f});
    }
    std::vector<std::string> files;
    for (const LayerInfo& l : layers)
        if (!l.key.empty())
            files.push_back(l.file);
    // The pictures, decoded on the other cores while this thread uploads them.
    mAssetManager->PrefetchTextures(files);
    mLayers.clear();
    std::vector<TextureAsset*> pictures;
    for (const LayerInfo& l : layers)
    {
        if (l.key.empty())
        {
            // A glow its group keeps as a mask (the glows follow the seven layers above).
            pictures.push_back(nullptr);
            mLayers.push_back(&mGlowSprites[mLayers.size() - 7]);
            continue;
        }
        // Only the front layer is drawn through nothing but its tiles: the swaying layer is
        // read by its rows, the glows by their shader, and the far layer is filled everywhere.
        // Under a software renderer it stands on whole pixels at rest and in shakes, where its
        // premultiplied texels go the renderer's quickest way.
        const TextureStorage storage =
            l.key == "bg_ar_l0" ? TextureStorage::PremultipliedTiles : TextureStorage::Whole;
        pictures.push_back(mAssetManager->LoadTexture(l.key, l.file, l.smooth, storage));
        sf::Sprite* sprite = pictures.back()->GetSprite(false);
        sprite->setOrigin(l.ox, l.oy);
        mLayers.push_back(sprite);
    }
    mAssetManager->EndPrefetch();

    // The big pictures are mostly empty: draw only their filled tiles (the far layer, opaque
    // everywhere, keeps all of them and is drawn without blending). The swaying shader reads
    // up to 3 % of the picture's width to either side, so the swaying layer's tiles (drawn
    // only where the rows cannot be) reach further.
    mTiles.assign(mLayers.size(), SparseSprite());
    for (size_t i = 0; i < mLayers.size(); ++i)
    {
        const sf::Texture* texture = mLayers[i]->getTexture();
        if (!pictures[i] || !pictures[i]->mLoaded || !texture || texture->getSize().x < 256)
            continue; // the small shapes of the rows are drawn whole
        const unsigned int margin = i == 1 ? texture->getSize().x * 3 / 100 + 2 : 1;
        pictures[i]->BuildTiles(mTiles[i], 32, margin, 1);
    }
    if (pictures[1]->mLoaded)
    {
        mSway.Build(pictures[1]->mMask);
        std::vector<unsigned int> edges;
        std::vector<float> rates;
        SwayCacheBands(pictures[1]->mMask, edges, rates);
        // A band of the sway is redrawn once its top row lags by a quarter of a pixel.
        mSwayCache.Configure(kSwayCacheBands, 0.25f, 1);
        mSwayCache.SetBandEdges(edges);
        mSwayCache.SetBandRates(rates);
        KeepSwayRows();
    }

    // The sway is drawn as shifted rows (see SwayingSprite), which give what this shader gives;
    // the shader draws it where the rows could not be made.
    mSwingShader = mAssetManager->LoadShader("shader_lilyswing", "swinger.fx");
    mFarCache.Configure(8, 1.5f, 2);
    // Any motion at all makes a band stale (see Draw).
    mWholeCache.Configure(kWholeCacheBands, 0.f, 1);
    mWholeCache.SetBandEdges(WholeCacheEdges(size.y));
    if (mSwingShader->mLoaded)
        mSwingShader->mAsset->setUniform("intensity", 0.f);

    auto sparks = std::make_unique<BGArcadeSystem>();
    mSparkSystem = sparks.get();
    mSparkSystem->mEmissionRate = 0;
    mSparkSystem->mDrawnByGameplay = false;
    mParticleManager->RegisterParticleSystem(std::move(sparks));

    TextureAsset* vignette =
        mAssetManager->LoadTexture("tex_vignette", "vignette.png", false, TextureStorage::PremultipliedTiles);
    mVignette = vignette->GetSprite(false);
    mVignette->setOrigin(640.f, 400.f);
    if (vignette->mLoaded)
        vignette->BuildTiles(mVignetteTiles);
    PlaceVignette();
    mCore->mLog << "BackgroundArcade::LoadContent() Content loaded" << std::endl;
}

void BackgroundArcade::OnActivate()
{
    // The swaying layer's texture stays released while its rows are worked out here, and the
    // far layer's while its picture is kept in memory.
    std::vector<std::string> keys = kLayerKeys;
    if (UsesSwayRows())
        keys.erase(std::remove(keys.begin(), keys.end(), std::string(kSwayKey)), keys.end());
    const bool farRows = UsesFarRows() && FarRowsFit();
    if (farRows)
        keys.erase(std::remove(keys.begin(), keys.end(), std::string(kFarKey)), keys.end());
    mAssetManager->RestoreTextures(keys);
    if (UsesSwayRows() && !mSwayRows.IsBuilt())
        KeepSwayRows();
    if (farRows && !mFarPicture)
        KeepFarRows();
    if (mSwayRows.IsBuilt() && !mOverSway.IsBuilt())
        KeepOverSway();
    if (mGlowsMasked && !mUpperGlows.KeepsMasks())
        KeepGlowsAsMasks();
}

void BackgroundArcade::OnDeactivate()
{
    mFarCache.Release();
    mWholeCache.Release();
    mSwayCache.Release();
    mSwayRows.Release();
    mOverSway.Release();
    mSwayCacheHoldsOver = false;
    std::vector<std::uint8_t>().swap(mSwayStaging);
    mFarPicture.reset();
    std::vector<std::uint8_t>().swap(mBackStaging);
    mAssetManager->ReleaseTextures(kLayerKeys);
    mUpperGlows.ReleaseMasks();
    mLowerGlows.ReleaseMasks();
}

std::string BackgroundArcade::GlowFile(int i)
{
    return "bg_ar_g" + std::to_string(i) + ".png";
}

bool BackgroundArcade::KeepGlowsAsMasks()
{
    if (!mUpperGlows.Init() || !mLowerGlows.Init())
        return false;
    std::vector<std::string> files;
    for (int i = 1; i <= kGlowPictures; ++i)
        files.push_back(GlowFile(i));
    mAssetManager->PrefetchTextures(files);
    bool kept = false;
    {
        // One group's pictures at a time: they are only read for their masks.
        std::array<sf::Image, GlowGroup::kGlows> pictures;
        std::array<const sf::Image*, GlowGroup::kGlows> given{};
        kept = true;
        for (int group = 0; group < 2 && kept; ++group)
        {
            for (size_t k = 0; k < GlowGroup::kGlows; ++k)
            {
                const int i = group * GlowGroup::kGlows + static_cast<int>(k) + 1;
                sf::Image& picture = pictures[k];
                given[k] = mAssetManager->DecodePicture(GlowFile(i), picture) ? &picture : nullptr;
                // The glow's size, for its sprite (which has no texture).
                mGlowSprites[static_cast<size_t>(i - 1)].setTextureRect(sf::IntRect(
                    0, 0, static_cast<int>(picture.getSize().x), static_cast<int>(picture.getSize().y)));
            }
            kept = (group == 0 ? mUpperGlows : mLowerGlows).KeepAsMasks(given);
        }
    }
    mAssetManager->EndPrefetch();
    if (!kept)
    {
        mUpperGlows.ReleaseMasks();
        mLowerGlows.ReleaseMasks();
    }
    return kept;
}

void BackgroundArcade::UnloadContent()
{
    mCore->mLog << "BackgroundArcade::UnloadContent() Unloading content" << std::endl;
}

void BackgroundArcade::PlaceVignette()
{
    if (!mVignette)
        return;
    const sf::Vector2u size = mCore->mWindow.getSize();
    mVignette->setScale(size.x / 1280.f, size.y / 800.f);
    mVignette->setPosition(mCenter);
}

void BackgroundArcade::UpdateLayout()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenter = sf::Vector2f(size.x / 2.f, size.y / 2.f);
    PlaceVignette();
    mWholeCache.SetBandEdges(WholeCacheEdges(size.y));
    mFarCache.Invalidate();
    mWholeCache.Invalidate();
    // The front layer and the vignette laid over the sway stand where the old layout put them.
    if (mOverSway.IsBuilt())
        KeepOverSway();
    if (mFarPicture && !FarRowsFit())
        ReleaseFarRows();
}

void BackgroundArcade::AdvancePhases()
{
    mRasterPhase += 0.19f;
    if (mRasterPhase >= 95.f)
        mRasterPhase -= 95.f;
    mHexagonPhase += 0.29f;
    if (mHexagonPhase >= 80.f)
        mHexagonPhase -= 80.f;
    mCurvyPhase += 0.16f;
    if (mCurvyPhase >= 35.f)
        mCurvyPhase -= 35.f;
}

void BackgroundArcade::Update()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    // Reduced motion: the picture stands still and no sparks rise.
    mStill = mConfigManager && mConfigManager->GetBool("reducemotion");
    if (!mStill)
        mMotionTime = mTime;
    if (mSparkSystem && !mStill && (mSparkSystem->Now() - mLastSparkBurst).asMilliseconds() > 500)
    {
        std::uniform_real_distribution<float> across(-50.f, static_cast<float>(size.x) + 50.f);
        for (int i = 0; i < 3; ++i)
        {
            mSparkSystem->SetPosition(across(mRandom), static_cast<float>(size.y) + 200.f);
            mSparkSystem->Spawn(1);
        }
        mLastSparkBurst = mSparkSystem->Now();
    }
    if (!mStill)
        AdvancePhases();
    mSwingIntensity = std::sin(mMotionTime / 7.5f);
    if (mSwingShader && mSwingShader->mLoaded)
        mSwingShader->mAsset->setUniform("intensity", mSwingIntensity);

    // The layers lean with the gameplay screen's blast shake; without it they stand still.
    mShakeOffset = mGame ? mGame->BlastOffset() : sf::Vector2f(0.f, 0.f);
}

int BackgroundArcade::HexagonBrightness(int j) const
{
    const float p = mHexagonPhase;
    switch (j)
    {
    case 0:
        return static_cast<int>(p / 80.f * 255.f);
    case 1:
    case 5:
        return 255;
    case 2:
    case 6:
        return static_cast<int>((80.f - p) / 80.f * 155.f + 100.f);
    case 4:
        return static_cast<int>(p / 80.f * 155.f + 100.f);
    default:
        return 100;
    }
}

void BackgroundArcade::DrawLayer(sf::RenderTarget& target, size_t index, const sf::Vector2f& at, int alpha,
                                 const sf::BlendMode& blend)
{
    if (index >= mLayers.size())
        return;
    sf::Sprite& sprite = *mLayers[index];
    sprite.setPosition(at);
    sprite.setColor(sf::Color(255, 255, 255, Alpha(alpha)));
    if (index < mTiles.size())
        mTiles[index].Draw(target, sprite, sf::RenderStates(blend));
    else
        target.draw(sprite, sf::RenderStates(blend));
}

std::vector<unsigned int> BackgroundArcade::WholeCacheEdges(unsigned int height)
{
    const float v = LayoutTop(static_cast<float>(height));
    // A row of pixels spare on either side of the rows' shapes, for filtering.
    const float rows[2][2] = {{kUpperRowsTop - 1.f + v, kUpperRowsBottom + 1.f + v},
                              {kCurvyRowTop - 1.f + v, kCurvyRowTop + kCurvyRowHeight + 1.f + v}};
    std::vector<unsigned int> edges;
    for (unsigned int k = 1; k < kWholeCacheBands; ++k)
    {
        float edge = static_cast<float>(height) * static_cast<float>(k) / kWholeCacheBands;
        for (const auto& row : rows)
            if (edge > row[0] && edge < row[1])
                edge = edge - row[0] < row[1] - edge ? row[0] : row[1];
        edges.push_back(static_cast<unsigned int>(std::max(0.f, std::round(edge))));
    }
    return edges;
}

void BackgroundArcade::SwayCacheBands(const AlphaMask& mask, std::vector<unsigned int>& edges,
                                      std::vector<float>& rates)
{
    edges.clear();
    rates.clear();
    // Equal shares of the picture's filled rows (the plants grow from the bottom; the rows
    // above them are empty).
    unsigned int top = 0;
    while (top < mask.Height() && !mask.AnyIn(0, top, mask.Width(), top + 1))
        ++top;
    if (top >= mask.Height())
        return;
    // A row at height h (1 at the picture's top edge, 0 at its bottom edge) sways by h squared
    // of the top row's shift: each band moves as fast as its own top filled row.
    for (unsigned int k = 0; k < kSwayCacheBands; ++k)
    {
        const unsigned int row = top + (mask.Height() - top) * k / kSwayCacheBands;
        if (k > 0)
            edges.push_back(row);
        const float h = 1.f - static_cast<float>(row) / static_cast<float>(mask.Height());
        rates.push_back(h * h);
    }
}

bool BackgroundArcade::GlowsClearOfCurvyRow(const sf::Vector2u& size)
{
    const float w = static_cast<float>(size.x);
    const float v = LayoutTop(static_cast<float>(size.y));
    // The curvy shapes scroll over x from -35 to 595 around their 18.5 x 40.5 origin.
    const sf::FloatRect curvy(-53.5f, kCurvyRowTop + v, 667.f, kCurvyRowHeight);
    const sf::FloatRect upper(300.f, -40.f, 595.f, 360.f);
    const sf::FloatRect lower(w + 40.f - 595.f, 560.f, 595.f, 360.f);
    return !curvy.intersects(upper) && !curvy.intersects(lower);
}

void BackgroundArcade::PlaceGlows(double t, const sf::Vector2f& s, float w,
                                  std::array<GlowGroup::Glow, GlowGroup::kGlows>& upperGroup,
                                  std::array<GlowGroup::Glow, GlowGroup::kGlows>& lowerGroup)
{
    struct Glow
    {
        double f, a, b;
    };
    const Glow upper[5] = {{std::cos((t + 4) / 5), 200, 55},
                           {std::sin((t + 1) / 8.5), 155, 100},
                           {std::cos((t + 5) * 0.125), 255, 0},
                           {std::sin((t + 3) / 9), 215, 40},
                           {std::cos((t + 4) / 14), 125, 130}};
    const bool onPixels = ShakesOnWholePixels();
    for (int k = 0; k < 5; ++k)
    {
        const float d = 0.2f * (k + 1);
        const double p = upper[k].f * 0.5 + 0.5;
        mLayers[7 + k]->setPosition(Placed({300.f + d * s.x, -40.f + d * s.y}, onPixels));
        upperGroup[k] = {mLayers[7 + k], static_cast<int>(p * upper[k].a + upper[k].b)};
    }
    const Glow lower[5] = {{std::cos((t + 4) / 5), 200, 55},
                           {std::sin((t + 1) / 3.5), 200, 50},
                           {std::cos((t + 5) / 6), 100, 120},
                           {std::sin((t + 6) / 5), 215, 40},
                           {std::cos((t + 2) / 3), 125, 100}};
    for (int k = 0; k < 5; ++k)
    {
        const float d = 0.2f * (k + 1);
        const double p = lower[k].f * 0.5 + 0.5;
        mLayers[12 + k]->setPosition(Placed({w + 40.f + d * s.x, 560.f + d * s.y}, onPixels));
        lowerGroup[k] = {mLayers[12 + k], static_cast<int>(p * lower[k].a + lower[k].b)};
    }
}

void BackgroundArcade::DrawGlowGroups(sf::RenderTarget& target, double t, const sf::Vector2f& s, float w)
{
    std::array<GlowGroup::Glow, GlowGroup::kGlows> upper, lower;
    PlaceGlows(t, s, w, upper, lower);
    mUpperGlows.Draw(target, upper);
    mLowerGlows.Draw(target, lower);
}

bool BackgroundArcade::CoversWindow() const
{
    if (!mCore->mSoftwareRenderer || mLayers.size() < 17)
        return false;
    // Every way Draw takes starts from the far layer, opaque, where the shake puts it (as Draw
    // places it), or from a cache of it placed so.
    sf::Sprite far(*mLayers[2]);
    far.setPosition(Placed(mCenter + mShakeOffset, ShakesOnWholePixels()));
    return mTiles[2].CoversTarget(far, mCore->mWindow.getSize());
}

void BackgroundArcade::Draw(sf::RenderWindow& window)
{
    if (mLayers.size() < 17)
        return;
    const sf::Vector2f s = mShakeOffset;
    const sf::Vector2f c = mCenter;
    const sf::Vector2u size = window.getSize();
    const float w = static_cast<float>(size.x);
    const double t = mMotionTime;

    const bool shaking = s != sf::Vector2f();
    // A shake moves every layer by its own share, so each is drawn afresh every shaking frame.
    // Under a software renderer the front layer, the far layer and the glows then stand on
    // whole pixels, where their texels are read without filtering: the same texels for a
    // quarter of the reads, and those frames cost an eighth to a fifth less. They stand at most
    // half a pixel from where the shake would put them, while it throws the picture by up to
    // 16 pixels; at rest they stand where they always stood.
    const bool onPixels = ShakesOnWholePixels();
    mLayers[0]->setPosition(Placed(c + 2.f * s, onPixels));
    mLayers[1]->setPosition(c + 1.5f * s);
    mLayers[2]->setPosition(Placed(c + s, onPixels));
    const bool shakeEnded = mWasShaking && !shaking;
    mWasShaking = shaking;

    // Under a software renderer the swaying layer comes from a cache of its own, kept in the
    // layer's own texels and laid over the frame on whole pixels (where it stands at rest; a
    // shake moves it there like the front and far layers). Its slanted strips are the dearest
    // layer to draw (some 6 to 7 ms of a 22 ms shaking frame), while the swing moves their top
    // row by less than a tenth of a pixel a frame and the rows below by less still: the cache
    // follows the swing in three bands, one a frame at most, each once it lags by a quarter of
    // a pixel. What it lays over the frame is within two colour levels of what the strips draw.
    const bool swayCached = mCore->mSoftwareRenderer && RefreshSwayCache(shaking);

    // The far layer's picture is in memory (see mFarPicture): its rows, with the glows' light,
    // go into the composed backdrop's texture, and only what lies over them is drawn. A frame
    // in which they cannot (no texture yet, the glows between pixels) hands the far layer its
    // texture back for good.
    bool farRows = mFarPicture != nullptr;
    if (farRows && !SparseSprite::TexelAligned(mLayers[2]->getTransform()))
    {
        ReleaseFarRows();
        farRows = false;
    }
    if (farRows && shaking)
    {
        // A shaking frame writes the back whole into the composed backdrop's texture (redrawn
        // whole once the shake ends) and draws the rest over it on the frame.
        const sf::Texture* texture = mWholeCache.Texture();
        if (texture && texture->getSize() == size && window.setActive(true) &&
            WriteBackRows(*texture, mWholeCache.StoredAsBgra(), 0, size.y))
        {
            mWholeCache.DrawReplacing(window);
            DrawScene(window, true, swayCached);
            return;
        }
        ReleaseFarRows();
        farRows = false;
    }

    // Under a software renderer the whole backdrop is composed in a texture, redrawn in three
    // bands, one a frame: the backdrop moves at a third of the frame rate (20 steps a second
    // at 60 Hz; the rows scroll by one or two pixels a step, the sparks shrink by a few, the
    // rest moves by fractions of a pixel), and every frame pays for a third of it plus one
    // copy, instead of all of it. That leaves the player's own pieces the frames the renderer
    // could not otherwise give them. A shake moves every layer at once by its own share, so
    // shaking frames are drawn whole; the frame after a shake redraws the texture whole.
    if (mCore->mSoftwareRenderer && !shaking)
    {
        if (shakeEnded)
            mWholeCache.Invalidate();
        bool backWritten = true;
        const auto whole = [&](sf::RenderTarget& target)
        {
            const bool written = farRows && WriteBackBand(target);
            backWritten = backWritten && (written || !farRows);
            DrawScene(target, written, swayCached);
        };
        // The far layer is opaque; where it covers the window, nothing needs blanking first.
        mWholeCache.SetPictureCoversAll(mTiles[2].CoversTarget(*mLayers[2], size));
        const bool cached = mWholeCache.Refresh(size, mMotionTime, 1.f, whole, sf::Color::Black);
        if (!backWritten)
        {
            // A band went without its back: the far layer is drawn from its texture again,
            // and every band anew.
            ReleaseFarRows();
            farRows = false;
            mWholeCache.Invalidate();
            if (cached)
                mWholeCache.Refresh(size, mMotionTime, 1.f, whole, sf::Color::Black);
        }
        if (cached)
        {
            // The far layer covers the window, so the composed picture simply replaces the frame.
            mWholeCache.DrawReplacing(window);
            return;
        }
    }

    // Otherwise the far layer and the glow groups come from a cache of their own while nothing
    // shakes: the glows' alphas change by at most 29 steps a second, and a band of eight is
    // redrawn once it lags by a step and a half. Additive rows drawn after the glows instead of
    // before them give the same sum.
    if (farRows)
        ReleaseFarRows(); // the layers are drawn one by one below
    const auto far = [&](sf::RenderTarget& target)
    {
        mTiles[2].Draw(target, *mLayers[2]);
        DrawGlowGroups(target, t, s, w);
    };
    const bool farCached = !shaking && GlowsClearOfCurvyRow(size) &&
                           mFarCache.Refresh(size, mMotionTime, 30.f, far, sf::Color::Black);
    if (farCached)
        mFarCache.DrawReplacing(window);
    DrawScene(window, farCached, swayCached);
}

bool BackgroundArcade::UsesSwayRows() const
{
    return mCore->mSoftwareRenderer && GlCalls::Get().texSubImage && mSway.IsBuilt();
}

void BackgroundArcade::KeepSwayRows()
{
    if (!UsesSwayRows())
        return;
    sf::Image picture;
    if (mAssetManager->DecodePicture("bg_ar_l1.png", picture))
        mSwayRows.Build(picture);
    if (mSwayRows.IsBuilt() && sf::Vector2u(mSwayRows.Width(), mSwayRows.Height()) == SwayPictureSize())
        mAssetManager->ReleaseTextures({kSwayKey});
    else
    {
        mSwayRows.Release();
        mAssetManager->RestoreTextures({kSwayKey});
    }
}

bool BackgroundArcade::OverSwayCorner(sf::Vector2i& corner) const
{
    // A vignette drawn at another size than its own is read without smoothing (it is so
    // loaded), which the overlay reads as the renderer does; smoothed, it could not be laid so.
    const sf::Texture* texture = mVignette ? mVignette->getTexture() : nullptr;
    if (!texture || mVignette->getRotation() != 0.f ||
        (mVignette->getScale() != sf::Vector2f(1.f, 1.f) && texture->isSmooth()))
        return false;
    // At rest the sway's cache stands on whole pixels (see Draw), the front layer where the
    // layout puts it, the vignette at the window's centre.
    const sf::Vector2f sway = SparseSprite::OnWholePixels(mCenter - mLayers[1]->getOrigin());
    const sf::Vector2f front = mCenter - mLayers[0]->getOrigin();
    const sf::Vector2f scale = mVignette->getScale();
    const sf::Vector2f origin = mVignette->getOrigin();
    const sf::Vector2f vignette =
        mVignette->getPosition() - sf::Vector2f(origin.x * scale.x, origin.y * scale.y);
    const auto whole = [](const sf::Vector2f& v) { return v == SparseSprite::OnWholePixels(v); };
    if (!whole(front) || !whole(vignette) || front != sway || vignette != sf::Vector2f())
        return false;
    corner = sf::Vector2i(-static_cast<int>(sway.x), -static_cast<int>(sway.y));
    return true;
}

bool BackgroundArcade::OverlaysSway() const
{
    // The overlay was laid for the window as it stood then.
    sf::Vector2i corner;
    return mOverSway.IsBuilt() && OverSwayCorner(corner) && corner == mOverCorner &&
           mCore->mWindow.getSize() == mOverWindow;
}

void BackgroundArcade::KeepOverSway()
{
    mOverSway.Release();
    mSwayCacheHoldsOver = false;
    sf::Vector2i corner;
    const sf::Vector2u size = mCore->mWindow.getSize();
    const sf::Vector2u picture = SwayPictureSize();
    if (!mSwayRows.IsBuilt() || !OverSwayCorner(corner))
        return;
    // Only the part of the picture the window shows at rest.
    const sf::IntRect window(corner, sf::Vector2i(static_cast<int>(size.x), static_cast<int>(size.y)));
    mOverSway.Reset(picture);
    {
        sf::Image front;
        if (!mAssetManager->DecodePicture("bg_ar_l0.png", front) || front.getSize() != picture)
        {
            mOverSway.Release();
            return;
        }
        mOverSway.LayOver(front, sf::Vector2i(), window);
    }
    sf::Image vignette;
    if (!mAssetManager->DecodePicture("vignette.png", vignette))
    {
        mOverSway.Release();
        return;
    }
    mOverSway.LayOver(vignette, corner, window, mVignette->getScale());
    mOverSway.Compact();
    mOverCorner = corner;
    mOverWindow = size;
    mCore->mLog << "BackgroundArcade::KeepOverSway() Front layer and vignette laid over the sway at rest ("
                << mOverSway.Bytes() / 1024 << " KiB)" << std::endl;
    // What the cache then holds: the sway's texels (reaching as far as it sways, as its own
    // tiles do) and the overlay's.
    const int reach = static_cast<int>(picture.x) * 3 / 100 + 2;
    mOverTiles.Build(TileLayout::FromKept(picture, 32,
                                          [&](const sf::IntRect& r)
                                          {
                                              return mOverSway.AnyIn(r) ||
                                                     mSwayRows.AnyIn(r.left - reach, r.top - 1,
                                                                     r.left + r.width + reach,
                                                                     r.top + r.height + 1);
                                          }));
}

bool BackgroundArcade::WriteSwayBand(sf::RenderTarget& target, float topShift, bool withOverlay)
{
    const sf::Texture* texture = mSwayCache.Texture();
    if (!texture || !target.setActive(true))
        return false;
    // The band being redrawn is what the cache's scissor box lets through (the cache is the
    // picture's size); without one, the whole picture.
    const unsigned int width = mSwayRows.Width(), height = mSwayRows.Height();
    const sf::IntRect band = OpaqueDraw::DrawnArea(target);
    const unsigned int top = static_cast<unsigned int>(band.top);
    const unsigned int bottom = std::min(height, static_cast<unsigned int>(band.top + band.height));
    constexpr unsigned int kRowsAtOnce = 32;
    mSwayStaging.resize(static_cast<std::size_t>(width) * kRowsAtOnce * 4);
    const bool bgra = mSwayCache.StoredAsBgra();
    for (unsigned int from = top; from < bottom; from += kRowsAtOnce)
    {
        const unsigned int to = std::min(from + kRowsAtOnce, bottom);
        mSwayRows.Compose(topShift, from, to, true, bgra, mSwayStaging.data());
        if (withOverlay)
            mOverSway.LayOverRows(from, to, true, bgra, mSwayStaging.data());
        if (!LinearPath::WriteRows(*texture, height - to, width, to - from, bgra, mSwayStaging.data()))
            return false;
    }
    return true;
}

bool BackgroundArcade::UsesFarRows() const
{
    if (!mCore->mSoftwareRenderer || !GlCalls::Get().texSubImage || !mGlowsMasked || mLayers.size() < 3)
        return false;
    // The far layer at rest covers the window (nothing of the cache's blank shows).
    sf::Sprite atRest(*mLayers[2]);
    atRest.setPosition(mCenter);
    return mTiles[2].CoversTarget(atRest, mCore->mWindow.getSize());
}

bool BackgroundArcade::FarRowsFit() const
{
    // At rest the far layer stands at the window's centre.
    const sf::Vector2f corner = mCenter - mLayers[2]->getOrigin();
    return corner == SparseSprite::OnWholePixels(corner) && GlowsClearOfCurvyRow(mCore->mWindow.getSize());
}

void BackgroundArcade::KeepFarRows()
{
    // The texture goes first, so that the picture and it are never held at once.
    mAssetManager->ReleaseTextures({kFarKey});
    const sf::IntRect rect = mLayers[2]->getTextureRect();
    mFarPicture = std::make_unique<sf::Image>();
    if (!mAssetManager->DecodePicture("bg_ar_l2.png", *mFarPicture) ||
        mFarPicture->getSize() !=
            sf::Vector2u(static_cast<unsigned int>(rect.width), static_cast<unsigned int>(rect.height)))
    {
        ReleaseFarRows();
        return;
    }
    mCore->mLog << "BackgroundArcade::KeepFarRows() Far layer kept in memory for the composed backdrop ("
                << mFarPicture->getSize().x * mFarPicture->getSize().y * 4 / 1024 << " KiB)" << std::endl;
}

void BackgroundArcade::ReleaseFarRows()
{
    mFarPicture.reset();
    std::vector<std::uint8_t>().swap(mBackStaging);
    mAssetManager->RestoreTextures({kFarKey});
}

bool BackgroundArcade::WriteBackRows(const sf::Texture& texture, bool bgra, unsigned int top,
                                     unsigned int bottom)
{
    const sf::Vector2u size = texture.getSize();
    if (!mFarPicture)
        return false;
    const sf::Vector2u picture = mFarPicture->getSize();
    if (picture.x == 0 || bottom > size.y || top >= bottom)
        return top == bottom;
    // Where the window's top-left pixel lies in the far layer's picture (on whole pixels).
    const sf::Vector2f at = mLayers[2]->getPosition() - mLayers[2]->getOrigin();
    const int left = -static_cast<int>(std::lround(at.x)), up = -static_cast<int>(std::lround(at.y));
    std::array<GlowGroup::Glow, GlowGroup::kGlows> upper, lower;
    PlaceGlows(mMotionTime, mShakeOffset, static_cast<float>(size.x), upper, lower);

    constexpr unsigned int kRowsAtOnce = 32;
    const std::size_t width = size.x;
    mBackStaging.resize(width * kRowsAtOnce * 4);
    const std::uint8_t* texels = mFarPicture->getPixelsPtr();
    for (unsigned int from = top; from < bottom; from += kRowsAtOnce)
    {
        const unsigned int to = std::min(from + kRowsAtOnce, bottom);
        // Bottom row first, as the texture keeps them.
        for (unsigned int y = from; y < to; ++y)
        {
            std::uint8_t* row = mBackStaging.data() + static_cast<std::size_t>(to - 1 - y) * width * 4;
            const int py = static_cast<int>(y) + up;
            int x0 = std::max(0, -left),
                x1 = std::min(static_cast<int>(width), static_cast<int>(picture.x) - left);
            const bool inside = py >= 0 && py < static_cast<int>(picture.y) && x0 < x1;
            if (!inside)
                x0 = x1 = static_cast<int>(width);
            // Beyond the picture: opaque black, what the cache is cleared to.
            for (int x = 0; x < x0; ++x)
                std::memcpy(row + static_cast<std::size_t>(x) * 4, "\0\0\0\xff", 4);
            for (int x = x1; x < static_cast<int>(width); ++x)
                std::memcpy(row + static_cast<std::size_t>(x) * 4, "\0\0\0\xff", 4);
            if (!inside)
                continue;
            LinearPath::CopyTexels(
                row + static_cast<std::size_t>(x0) * 4,
                texels + (static_cast<std::size_t>(py) * picture.x + static_cast<std::size_t>(x0 + left)) * 4,
                static_cast<std::size_t>(x1 - x0), bgra);
        }
        const sf::IntRect rows(0, static_cast<int>(from), static_cast<int>(width),
                               static_cast<int>(to - from));
        if (!mUpperGlows.AddLight(upper, rows, true, bgra, mBackStaging.data()) ||
            !mLowerGlows.AddLight(lower, rows, true, bgra, mBackStaging.data()) ||
            !LinearPath::WriteRows(texture, size.y - to, size.x, to - from, bgra, mBackStaging.data()))
            return false;
    }
    return true;
}

bool BackgroundArcade::WriteBackBand(sf::RenderTarget& target)
{
    const sf::Texture* texture = mWholeCache.Texture();
    if (!texture || !target.setActive(true))
        return false;
    const sf::IntRect band = OpaqueDraw::DrawnArea(target);
    return WriteBackRows(*texture, mWholeCache.StoredAsBgra(), static_cast<unsigned int>(band.top),
                         static_cast<unsigned int>(band.top + band.height));
}

bool BackgroundArcade::RefreshSwayCache(bool shaking)
{
    const sf::Texture* swaying = mLayers[1]->getTexture();
    if (!mSway.IsBuilt() || !swaying)
        return false;
    const float topShift = SwayTopShift();
    if (mSwayRows.IsBuilt())
    {
        // The front layer and the vignette go into the cache at rest only; when that changes,
        // every band is written anew this frame.
        const bool over = !shaking && OverlaysSway();
        if (over != mSwayCacheHoldsOver)
        {
            mSwayCacheHoldsOver = over;
            mSwayCache.Invalidate();
        }
        // Every texel of a band is written, so nothing is blanked first.
        bool written = true;
        const auto write = [&](sf::RenderTarget& target)
        { written = WriteSwayBand(target, topShift, over) && written; };
        mSwayCache.SetPictureCoversAll(true);
        if (mSwayCache.Refresh(SwayPictureSize(), topShift, 1.f, write, sf::Color::Transparent) && written)
            return true;
        // The rows could not be written: the strips take over from the next band on, from scratch.
        mSwayRows.Release();
        mOverSway.Release();
        mSwayCacheHoldsOver = false;
        mAssetManager->RestoreTextures({kSwayKey});
        mSwayCache.SetPictureCoversAll(false);
        mSwayCache.Invalidate();
    }
    // The layer as it stands in its own picture: the cache's texel (x, y) is the layer's pixel
    // over its picture's texel (x, y), which a shaking frame moves by whole pixels only.
    sf::Sprite own(*mLayers[1]);
    own.setOrigin(0.f, 0.f);
    own.setPosition(0.f, 0.f);
    const auto draw = [&](sf::RenderTarget& target) { mSway.Draw(target, own, topShift); };
    return mSwayCache.Refresh(SwayPictureSize(), topShift, 1.f, draw, sf::Color::Transparent);
}

void BackgroundArcade::DrawScene(sf::RenderTarget& target, bool farCached, bool swayCached)
{
    const sf::Vector2f s = mShakeOffset;
    const sf::Vector2u size = target.getSize();
    const float w = static_cast<float>(size.x);
    const float v = LayoutTop(static_cast<float>(size.y));
    const double t = mMotionTime;

    if (!farCached)
        mTiles[2].Draw(target, *mLayers[2]);

    // The rows' small shapes, fifty-one of them, go through one batch (a few draws).
    const auto row = [&](size_t index, const sf::Vector2f& at, int alpha, const sf::BlendMode& blend)
    {
        sf::Sprite& sprite = *mLayers[index];
        sprite.setPosition(at);
        sprite.setColor(sf::Color(255, 255, 255, Alpha(alpha)));
        mRowBatch.Add(sprite, blend);
    };
    // The raster is read texel by texel (no smoothing), so between pixels it shows the texels it
    // shows on the pixel its corner is nearest to; a software renderer is handed it there (a
    // half pixel goes right and down, as the renderer reads it), where its draw stays on
    // the renderer's fast path and keeps the tiles of the frame it crosses there too.
    const auto raster = [&](const sf::Vector2f& at)
    {
        if (!mCore->mSoftwareRenderer)
            return at;
        const sf::Vector2f corner = at - mLayers[6]->getOrigin();
        return sf::Vector2f(std::floor(corner.x + 0.5f), std::floor(corner.y + 0.5f)) +
               mLayers[6]->getOrigin();
    };
    for (int i = 0; i < 15; ++i)
        row(6, raster(sf::Vector2f(95.f * i - mRasterPhase + s.x, 200.f + s.y + v)), 200, sf::BlendAdd);

    for (int j = 0; j < 9; ++j)
    {
        const sf::Vector2f at(80.f * j + 650.f + mHexagonPhase + s.x, 135.f + s.y + v);
        const int b = HexagonBrightness(j);
        row(3, at, static_cast<int>(b / 1.3 * 0.75), sf::BlendAdd);
        row(4, at, static_cast<int>(b / 1.5 * 0.75), sf::BlendAdd);
    }

    const float q = mCurvyPhase;
    for (int j = 0; j < 18; ++j)
    {
        int alpha = 150;
        if (j <= 3)
            alpha = static_cast<int>(q / 35.f * 37.5f + 37.5f * j);
        else if (j >= 13)
            alpha = static_cast<int>((35.f - q) / 35.f * 30.f + 30.f * (17 - j));
        row(5, sf::Vector2f(35.f * j - 35.f + q + s.x, 610.f + s.y + v), alpha, sf::BlendAlpha);
    }
    mRowBatch.Draw(target);

    if (!farCached)
        DrawGlowGroups(target, t, s, w);
    mLayers[14]->setScale(1.6f, 1.6f);
    DrawLayer(target, 14,
              sf::Vector2f(w + 40.f + 1.2f * s.x + static_cast<float>((std::cos(t / 20) * 0.5 + 0.5) * 200.0),
                           640.f + 1.2f * s.y),
              static_cast<int>((std::sin((t + 2.5) / 13) * 0.5 + 0.5) * 75 + 25), sf::BlendAdd);
    mLayers[14]->setScale(1.f, 1.f);

    if (mSparkSystem && !mStill)
        mSparkSystem->DrawInto(target);

    const sf::Texture* swaying = mLayers[1]->getTexture();
    if (swayCached)
    {
        sf::Sprite placed(*mLayers[1]);
        placed.setPosition(Placed(mLayers[1]->getPosition(), true));
        mSwayCache.DrawOver(target, mSwayCacheHoldsOver ? mOverTiles : mTiles[1], placed);
        // The front layer and the vignette are in the cache (see RefreshSwayCache).
        if (mSwayCacheHoldsOver)
            return;
    }
    else if (mSway.IsBuilt() && swaying)
        mSway.Draw(target, *mLayers[1], SwayTopShift());
    else if (mSwingShader && mSwingShader->mLoaded)
        mTiles[1].Draw(target, *mLayers[1], sf::RenderStates(mSwingShader->mAsset.get()));
    else
        mTiles[1].Draw(target, *mLayers[1]);
    mTiles[0].Draw(target, *mLayers[0]);
    if (mVignette)
        mVignetteTiles.Draw(target, *mVignette);
}

} // namespace KV
