#include "screens/BackgroundBlue.h"

#include "Classes/AssetManager.h"
#include "Classes/ConfigManager.h"
#include "Classes/ParticleManager.h"
#include "Effects/BGBlueSystem.h"
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace KV
{

namespace
{
const std::vector<std::string> kLayerKeys = {"bg_me_l1.png", "bg_me_l2.png", "bg_me_l3.png",
                                             "bg_me_l4.png", "bg_me_l5.png", "bg_me_l6.png",
                                             "bg_me_l7.png", "bg_me_fg1",    "bg_me_fg2"};
// The pictures kept for composing the cache on the CPU: the layers', then the vignette's.
const std::vector<std::string> kKeptFiles = {"bg_me_l1.png",  "bg_me_l2.png", "bg_me_l3.png", "bg_me_l4.png",
                                             "bg_me_l5.png",  "bg_me_l6.png", "bg_me_l7.png", "bg_me_fg1.png",
                                             "bg_me_fg2.png", "vignette.png"};
} // namespace

void BackgroundBlue::LoadContent()
{
    mCore->mLog << "BackgroundBlue::LoadContent() Loading content..." << std::endl;
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenter = sf::Vector2f(size.x / 2.f, size.y / 2.f);

    mLayers.clear();
    std::vector<TextureAsset*> pictures;
    for (int i = 1; i <= 7; ++i)
    {
        const std::string name = "bg_me_l" + std::to_string(i) + ".png";
        // The hinged layers are turned: read along a slant across their tiles (see Draw).
        const bool hinged = i == 3 || i == 4;
        pictures.push_back(mAssetManager->LoadTexture(
            name, name, true, hinged ? TextureStorage::FilledArea : TextureStorage::FilledTiles));
    }
    pictures.push_back(mAssetManager->LoadTexture("bg_me_fg1", "bg_me_fg1.png", false, TextureStorage::FilledTiles));
    pictures.push_back(mAssetManager->LoadTexture("bg_me_fg2", "bg_me_fg2.png", false, TextureStorage::FilledTiles));
    for (TextureAsset* picture : pictures)
        mLayers.push_back(picture->GetSprite(false));

    // Most layers are a few shapes on an empty picture: draw only their filled tiles. The back
    // layer is opaque and is drawn without blending.
    mTiles.assign(mLayers.size(), SparseSprite());
    for (size_t i = 0; i < mLayers.size(); ++i)
        if (pictures[i]->mLoaded)
            pictures[i]->BuildTiles(mTiles[i]);

    auto motes = std::make_unique<BGBlueSystem>();
    mMoteSystem = motes.get();
    mMoteSystem->mEmissionRate = 0;
    mMoteSystem->mDrawnByGameplay = false;
    mParticleManager->RegisterParticleSystem(std::move(motes));

    TextureAsset* vignette =
        mAssetManager->LoadTexture("tex_vignette", "vignette.png", false, TextureStorage::PremultipliedTiles);
    mVignette = vignette->GetSprite(false);
    mVignette->setOrigin(640.f, 400.f);
    if (vignette->mLoaded)
    {
        vignette->BuildTiles(mVignetteTiles);
        // Its alpha, coarsely, to dim the motes by (see Draw).
        mUnderVignette.Build(vignette->mShade);
    }
    mMoteSystem->mLightAt = [this](const sf::Vector2f& at)
    { return mVignetteComposed ? mUnderVignette.ShareAt(*mVignette, at) : 1.f; };
    PlaceLayers();
    // A band of eight is redrawn once it lags by 0.4 pixels, two at most a frame: at 60 frames
    // a second that is one or two bands a frame instead of all eight layers below the motes.
    // A software renderer redraws one at most (the whole picture costs it some 25 ms): the far
    // corners of the turning layers then lag by up to 0.6 pixels at 60 frames a second.
    mBackLayers.Configure(8, 0.4f, mCore->mSoftwareRenderer ? 1 : 2);
    mCore->mLog << "BackgroundBlue::LoadContent() Content loaded" << std::endl;
}

void BackgroundBlue::OnActivate()
{
    // Under a software renderer the layers' pictures are kept in memory instead of their
    // textures; the first time, the preload has just made the textures, which draw meanwhile.
    const bool texturesHeld =
        mLayers.size() >= 9 && mLayers[0]->getTexture() && mLayers[0]->getTexture()->getNativeHandle() != 0;
    if (mCore->mSoftwareRenderer && !mRowsOff && mLayers.size() >= 9)
        StartKeepingPictures(texturesHeld);
    if (!RowsReady() && !mKeeping)
        mAssetManager->RestoreTextures(kLayerKeys);
    // Kept until the backdrop is hidden: shown again without that (the preload shows it, the
    // main menu activates it once more), it still holds what the vignette would give.
    if (mVignette && mVignette->getTexture() && mVignetteTiles.IsPremultiplied() &&
        !mUnderVignette.KeepsLiftPicture() && mUnderVignette.KeepLiftPicture(*mVignette->getTexture()))
    {
        const sf::Vector2u size = mVignette->getTexture()->getSize();
        mCore->mLog << "BackgroundBlue::OnActivate() Lift under the vignette kept as a picture ("
                    << size.x * size.y * 4 / 1024 << " KiB)" << std::endl;
    }
}

void BackgroundBlue::OnDeactivate()
{
    ReleaseKeptPictures();
    mRowsOff = false;
    mUnderVignette.ReleaseLiftPicture();
    mBackLayers.Release();
    mAssetManager->ReleaseTextures(kLayerKeys);
}

void BackgroundBlue::UnloadContent()
{
    mCore->mLog << "BackgroundBlue::UnloadContent() Unloading content" << std::endl;
}

void BackgroundBlue::PlaceLayers()
{
    // The picture is 1440 x 900 around the window's middle; l3 and l4 hinge on its sides.
    for (size_t i = 0; i < mLayers.size(); ++i)
    {
        sf::Sprite& layer = *mLayers[i];
        if (i == 2)
        {
            layer.setOrigin(0.f, 450.f);
            layer.setPosition(mCenter.x - 720.f, mCenter.y);
        }
        else if (i == 3)
        {
            layer.setOrigin(1440.f, 450.f);
            layer.setPosition(mCenter.x + 720.f, mCenter.y);
        }
        else
        {
            layer.setOrigin(720.f, 450.f);
            layer.setPosition(mCenter);
        }
    }
    if (mVignette)
    {
        const sf::Vector2u size = mCore->mWindow.getSize();
        mVignette->setScale(size.x / 1280.f, size.y / 800.f);
        mVignette->setPosition(mCenter);
    }
}

void BackgroundBlue::UpdateLayout()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenter = sf::Vector2f(size.x / 2.f, size.y / 2.f);
    PlaceLayers();
    mBackLayers.Invalidate();
}

void BackgroundBlue::Update()
{
    if (mLayers.size() < 9)
        return;
    // Reduced motion: the picture stands still and no new motes rise.
    mStill = mConfigManager && mConfigManager->GetBool("reducemotion");
    if (!mStill)
        mMotionTime = mTime;
    const float t = mMotionTime;
    mLayers[2]->setRotation(std::sin(t / 6.f) + 1.f);
    mLayers[3]->setRotation(std::cos(3.f - t / 6.5f) - 1.f);
    mLayers[1]->setPosition(mCenter.x + 40.f * std::sin(t / 10.f), mCenter.y);
    if (mMoteSystem && !mStill && (mMoteSystem->Now() - mLastMotes).asMilliseconds() > 100)
    {
        mMoteSystem->Spawn(6);
        mLastMotes = mMoteSystem->Now();
    }
    const sf::Uint8 glow = static_cast<sf::Uint8>(90.f - 70.f * std::sin(t / 5.f));
    mLayers[7]->setColor(sf::Color(255, 255, 255, glow));
    mLayers[8]->setColor(sf::Color(255, 255, 255, glow));
    mLayers[6]->setPosition(mCenter.x, mCenter.y + 50.f * std::cos(t * 0.125f + 3.f));
    mLayers[0]->setRotation(5.f * std::sin(t / 30.f + 2.f));
}

bool BackgroundBlue::CoversWindow() const
{
    // Both ways Draw takes start from the back layer covering the window (or a cache of it).
    return mCore->mSoftwareRenderer && mLayers.size() >= 9 && !mTiles.empty() &&
           mTiles[0].CoversTarget(*mLayers[0], mCore->mWindow.getSize());
}

void BackgroundBlue::Draw(sf::RenderWindow& window)
{
    if (mLayers.size() < 9)
        return;
    // Everything but the motes is composed in one cache: the five back layers, the three still
    // ones over them (the two glowing ones only breathe, by at most 14 colour steps a second),
    // the rising layer, which adds light as the motes do, so it may come before them, and the
    // vignette, which lies over the motes: they are drawn after it, as LightUnderLayer draws
    // light beneath a layer (within a few colour levels under the motes, the same elsewhere),
    // which spares a blended layer over the whole window every frame. How far a pixel of the
    // cache can move per second of its time: the drift 4, the rising layer 6.25, the hinged
    // layers' far corners turning by at most a sixth of a degree a second; a lag of a step and
    // a half of the glows' breathing counts as much as 0.4 pixels of motion.
    const sf::Vector2u size = window.getSize();
    const float reach = std::hypot(size.x / 2.f + 720.f, size.y / 2.f);
    const float speed = std::max({6.25f, reach * 3.1416f / 180.f / 6.f, 14.f * 0.4f / 1.5f});
    const auto back = [this](sf::RenderTarget& target)
    {
        // Under a software renderer the turned back layer, which covers the window, is drawn as
        // the window's own rectangle: the same pixels, and the layers over it keep the
        // renderer's fast path (see SparseSprite::DrawCovering).
        if (mCore->mSoftwareRenderer && mTiles[0].CoversTarget(*mLayers[0], target.getSize()))
            mTiles[0].DrawCovering(target, *mLayers[0]);
        else
            DrawLayer(target, 0);
        // The two hinged layers are turned, and no renderer's fast path takes a turned
        // rectangle. Under a software renderer they are drawn as upright squares of the frame
        // reading them along the slant (SparseSprite::DrawTurnedInCells), which it takes; where
        // that cannot be, as turned tiles in a batch of their own, which leaves the layers under
        // and over them on it in the tiles they reach (see LinearPath::EndBatch).
        DrawLayer(target, 1);
        bool batched = false;
        for (size_t i : {size_t(2), size_t(3)})
        {
            if (mTiles[i].DrawTurnedInCells(target, *mLayers[i]))
                continue;
            if (!batched)
                LinearPath::EndBatch(target);
            batched = true;
            DrawLayer(target, i);
        }
        if (batched)
            LinearPath::EndBatch(target);
        DrawLayer(target, 4);
        DrawLayer(target, 7, sf::RenderStates(sf::BlendAdd));
        DrawLayer(target, 5);
        DrawLayer(target, 8, sf::RenderStates(sf::BlendAdd));
        DrawLayer(target, 6, sf::RenderStates(sf::BlendAdd));
    };
    const bool withVignette = mVignette && mUnderVignette.IsBuilt();
    // While the pictures are being kept, one a frame as the decoder has them, the cache stands
    // still (with the picture the textures drew, which are freed once it holds it).
    if (mKeeping && mTexturesFreed)
        KeepNextPicture(false);
    const auto composed = [&](sf::RenderTarget& target)
    {
        // A band wanted while the pictures are being made: from the textures while they are
        // there (the cache's first picture), else with every picture made at once.
        if (mKeeping && !mTexturesFreed)
        {
            back(target);
            if (withVignette)
                mVignetteTiles.Draw(target, *mVignette);
            return;
        }
        if (mKeeping)
            FinishKeepingPictures();
        if (RowsReady())
        {
            if (WriteLayerRows(target, withVignette))
                return;
            GiveUpKeptPictures();
        }
        back(target);
        if (withVignette)
            mVignetteTiles.Draw(target, *mVignette);
    };
    // The back layer is opaque; turned so that it covers the window, nothing needs blanking.
    mBackLayers.SetPictureCoversAll(mTiles[0].CoversTarget(*mLayers[0], size));
    mVignetteComposed = false;
    if (mBackLayers.Refresh(size, mKeeping ? mHeldMotion : mMotionTime, speed, composed, sf::Color::Black))
    {
        // The far layer covers the window, so the composed picture simply replaces the frame.
        mBackLayers.DrawReplacing(window);
        mVignetteComposed = withVignette;
        if (mKeeping && !mTexturesFreed)
        {
            // The renderer lets go of freed pictures lazily; it is nudged to, before the kept
            // pictures take their place.
            mAssetManager->ReleaseTextures(kLayerKeys);
            mCore->NudgeRendererToFree();
            mTexturesFreed = true;
            PrefetchKeptPictures();
        }
    }
    else
    {
        // No cache: the layers are drawn from their textures.
        if (mKeeping || RowsReady())
            GiveUpKeptPictures();
        back(window);
    }
    if (mMoteSystem && !mStill)
    {
        bool lifted = false;
        if (mVignetteComposed)
        {
            mMoteSystem->VisibleBounds(mMoteBounds);
            lifted = mUnderVignette.Lift(window, mVignetteTiles, *mVignette, mMoteBounds);
        }
        mMoteSystem->Draw();
        if (lifted)
            mUnderVignette.Drop(window, mVignetteTiles, *mVignette);
    }
    if (mVignette && !mVignetteComposed)
        mVignetteTiles.Draw(window, *mVignette);
}

void BackgroundBlue::DrawLayer(sf::RenderTarget& target, size_t index, const sf::RenderStates& states)
{
    if (index < mTiles.size())
        mTiles[index].Draw(target, *mLayers[index], states);
    else
        target.draw(*mLayers[index], states);
}

void BackgroundBlue::StartKeepingPictures(bool texturesHeld)
{
    if (mKeeping || RowsReady())
        return;
    mKept.assign(kKeptFiles.size(), KeptPicture());
    mKeptCount = 0;
    mKeeping = true;
    mTexturesFreed = !texturesHeld;
    mHeldMotion = mMotionTime;
    if (!texturesHeld)
    {
        PrefetchKeptPictures();
        FinishKeepingPictures();
    }
}

void BackgroundBlue::PrefetchKeptPictures()
{
    // One decoded picture waiting at a time (each is as big as a third of all the kept ones),
    // and none while the layers' textures are still held: this is the menus' highest moment
    // in memory.
    mAssetManager->PrefetchTextures(kKeptFiles, 1);
}

bool BackgroundBlue::KeepNextPicture(bool wait)
{
    if (!mKeeping || mKeptCount >= kKeptFiles.size())
        return false;
    const std::string& file = kKeptFiles[mKeptCount];
    if (!wait && !mAssetManager->TextureReady(file))
        return false;
    sf::Image picture;
    if (!mAssetManager->DecodePicture(file, picture))
    {
        mCore->mLog << "BackgroundBlue::KeepNextPicture() Could not decode " << file
                    << "; the layers are drawn from their textures" << std::endl;
        GiveUpKeptPictures();
        return false;
    }
    mKept[mKeptCount].Build(picture);
    if (++mKeptCount == kKeptFiles.size())
    {
        mKeeping = false;
        mAssetManager->EndPrefetch();
        std::size_t bytes = 0;
        for (const KeptPicture& kept : mKept)
            bytes += kept.Bytes();
        mCore->mLog << "BackgroundBlue::KeepNextPicture() Layers kept in memory for the composed backdrop ("
                    << bytes / 1024 << " KiB)" << std::endl;
    }
    return true;
}

void BackgroundBlue::FinishKeepingPictures()
{
    while (mKeeping && KeepNextPicture(true))
    {
    }
}

void BackgroundBlue::GiveUpKeptPictures()
{
    ReleaseKeptPictures();
    mRowsOff = true;
    mAssetManager->RestoreTextures(kLayerKeys);
    mBackLayers.Invalidate();
}

void BackgroundBlue::ReleaseKeptPictures()
{
    if (mKeeping)
        mAssetManager->EndPrefetch();
    std::vector<KeptPicture>().swap(mKept);
    std::vector<std::uint8_t>().swap(mRowStaging);
    mKeptCount = 0;
    mKeeping = false;
}

bool BackgroundBlue::WriteLayerRows(sf::RenderTarget& target, bool withVignette)
{
    const sf::Texture* texture = mBackLayers.Texture();
    if (!RowsReady() || mLayers.size() < 9 || !texture || !target.setActive(true))
        return false;
    // The layers in the order Draw draws them, each as its sprite stands.
    static const size_t kOrder[] = {0, 1, 2, 3, 4, 7, 5, 8, 6};
    mRowLayers.clear();
    for (size_t i : kOrder)
    {
        LayerRows::Layer layer;
        layer.picture = &mKept[i];
        layer.transform = mLayers[i]->getTransform();
        layer.alpha = mLayers[i]->getColor().a;
        layer.blend = i == 0   ? LayerRows::Blend::Copy
                      : i >= 6 ? LayerRows::Blend::Add
                               : LayerRows::Blend::Over;
        layer.smooth = i < 7;
        mRowLayers.push_back(layer);
    }
    if (withVignette)
    {
        LayerRows::Layer vignette;
        vignette.picture = &mKept[9];
        vignette.transform = mVignette->getTransform();
        vignette.smooth = false;
        mRowLayers.push_back(vignette);
    }

    const sf::Vector2u size = texture->getSize();
    const sf::IntRect band = OpaqueDraw::DrawnArea(target);
    const unsigned int top = static_cast<unsigned int>(std::max(band.top, 0)),
                       bottom = std::min(static_cast<unsigned int>(band.top + band.height), size.y);
    constexpr unsigned int kRowsAtOnce = 32;
    mRowStaging.resize(static_cast<std::size_t>(size.x) * kRowsAtOnce * 4);
    for (unsigned int from = top; from < bottom; from += kRowsAtOnce)
    {
        const unsigned int to = std::min(from + kRowsAtOnce, bottom);
        LayerRows::Compose(mRowLayers, size.x, from, to, true, mBackLayers.StoredAsBgra(), sf::Color::Black,
                           mRowStaging.data());
        if (!LinearPath::WriteRows(*texture, size.y - to, size.x, to - from, mBackLayers.StoredAsBgra(),
                                   mRowStaging.data()))
            return false;
    }
    return true;
}

} // namespace KV
