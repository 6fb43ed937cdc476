// Drawing of the gameplay screen: mascot and HUD layers with parallax, the preview row and the
// well through the colorize shader (batched), the selector, the particles, the HUD texts and
// the post effects.
#include "Assets/FontAsset.h"
#include "Assets/ShaderAsset.h"
#include "Assets/TextureAsset.h"
#include "Classes/AssetManager.h"
#include "Classes/GameCore.h"
#include "Classes/ParticleManager.h"
#include "Effects/LinearPath.h"
#include "Effects/SparseSprite.h"
#include "screens/GameMain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace KV
{

namespace
{
// Where a sprite of `origin` goes so that its top-left corner lies on the whole pixel nearest
// to where `at` would put it.
sf::Vector2f CornerOnWholePixels(const sf::Vector2f& at, const sf::Vector2f& origin)
{
    return SparseSprite::OnWholePixels(at - origin) + origin;
}
} // namespace

void GameMain::Draw(sf::RenderWindow& window)
{
    if (!mBoard)
        return;
    const sf::Vector2u size = window.getSize();
    const float t = mTime;

    // Under a software renderer the HUD layers stand on whole pixels in a shake as at rest, and
    // the mascot as it bobs. They are read without smoothing, so their texels land where they
    // would have landed anyway (bar a row or column where the fraction is exactly a half), and
    // only a draw on whole pixels is filled by the renderer's fast code (for the layers'
    // premultiplied texels its own loop, see TextureStorage); between pixels such a picture is
    // shaded the usual way.
    if (mMascot)
    {
        const sf::Vector2f at(size.x / 2.f - 360.f,
                              size.y / 2.f + 100.f + std::cos(t / 5.f) * 20.f + 0.5f * mShakeOffset.y);
        mMascot->setPosition(mCore->mSoftwareRenderer ? CornerOnWholePixels(at, mMascot->getOrigin()) : at);
    }
    for (int i = 0; i < 3; ++i)
        if (mHudLayers[i])
            mHudLayers[i]->setPosition(HudLayerAt(i, mShakeOffset));
    if (mHudLayers[0])
        mHudTiles[0].Draw(window, *mHudLayers[0]);
    if (mMascot)
        mMascotTiles.Draw(window, *mMascot);
    if (mHudLayers[1])
        mHudTiles[1].Draw(window, *mHudLayers[1]);
    if (mHudLayers[2])
        mHudTiles[2].Draw(window, *mHudLayers[2]);

    QueuePreview();
    QueueWell();
    DrawQueuedBlocks(window);
    if (mSelector)
        SparseSprite::DrawWhole(window, *mSelector);
    if (mParticleManager)
        mParticleManager->Draw();
    DrawHudTexts();
    DrawPuzzleHelp(window);
    DrawPostEffects(window);
}

void GameMain::QueueBlock(const Block& block, const sf::Vector2f& position, float intensity)
{
    if (block.mType < 0 || block.mType >= BlockTypeCount || !mBlockTextures[block.mType])
        return;
    TextureAsset* sheet = mBlockTextures[block.mType];
    if (sheet->mReleased)
    {
        // A block its level's pictures did not foresee (none should be): its sheet is decoded
        // now rather than drawn empty.
        mAssetManager->RestoreTextures({BlockTextureKey(block.mType)});
        if (sheet->mReleased || !sheet->mLoaded)
            return;
    }
    const sf::Texture& texture = *sheet->mAsset;
    mBlockSprite.setTexture(texture);
    if (block.mAnimation)
    {
        const Animation& a = *block.mAnimation;
        mBlockSprite.setTextureRect(a.mHasSheet ? a.mTextureRect
                                                : sf::IntRect(0, 0, static_cast<int>(texture.getSize().x),
                                                              static_cast<int>(texture.getSize().y)));
        mBlockSprite.setOrigin(a.mOrigin);
    }
    // Under a software renderer a block at its own size stands on whole pixels, as the HUD
    // layers do. The well shakes after every landing, and for as long as it shakes a block
    // between pixels has every texel filtered from four, where on whole pixels its texels are
    // copied: in a busy well that is most of the blocks' cost (about a millisecond a frame). A
    // resting block sits on whole pixels anyway; a shaken one stands at most half a pixel from
    // where the shake would put it, on the well's frame, which stands on whole pixels too.
    // Falling, squashed and swapping blocks are scaled and keep their smooth motion.
    const bool whole = mCore->mSoftwareRenderer && mBlockSprite.getScale() == sf::Vector2f(1.f, 1.f);
    mBlockSprite.setPosition(whole ? CornerOnWholePixels(position, mBlockSprite.getOrigin()) : position);
    mBlockBatch.Add(mBlockSprite, sf::BlendAlpha, intensity);
}

void GameMain::DrawQueuedBlocks(sf::RenderWindow& window)
{
    // Blocks of one picture and one brightness (most of the well rests at the same pulse) go
    // in one draw through the colorize shader, which takes the brightness as a uniform.
    const bool shaded = mColorizeShader && mColorizeShader->mLoaded;
    mBlockBatch.Draw(window, sf::RenderStates(),
                     [&](float intensity, sf::RenderStates& states)
                     {
                         // At brightness 1 the shader gives the texel as it is (new blocks rest
                         // so until their first pulse): the batch's own plain shader does that,
                         // on the software renderer's fast path.
                         if (!shaded || intensity == 1.f)
                             return;
                         mColorizeShader->mAsset->setUniform("intensity", intensity);
                         states.shader = mColorizeShader->mAsset.get();
                     });
}

void GameMain::QueuePreview()
{
    const sf::Vector2f board = BoardPosition();
    for (int c = 0; c < kBoardColumns; ++c)
    {
        const Block* block = mBoard->mPreview[c].get();
        if (!block)
            continue;
        // The two swapped blocks flatten to nothing and widen again; they trade places at the
        // narrowest point.
        if (mBoard->mSwapTimer > 0.f && (c == mBoard->mSwapColumn || c == mBoard->mSwapColumn + 1))
            mBlockSprite.setScale(std::fabs(mBoard->mSwapTimer - 1.f), 1.f);
        else
            mBlockSprite.setScale(1.f, 1.f);
        QueueBlock(*block, sf::Vector2f(board.x + 50.f * c + 25.f + mShakeOffset.x, board.y + mShakeOffset.y),
                   block->mPulse);
    }
    mBlockSprite.setScale(1.f, 1.f);
}

void GameMain::QueueWell()
{
    const sf::Vector2f board = BoardPosition();
    for (const auto& block : mBoard->mBlocks)
    {
        float brightness = 0.f;
        if (block->mVelocity > 0.f && block->mFreeFall)
        {
            // Falling blocks stretch along their fall and light up a little. The stretch stays
            // on the block's own scale, which the landing squash takes over from.
            const float s = block->mVelocity / 1300.f * 0.5f;
            if (block->mAnimation)
                block->mAnimation->mScale = sf::Vector2f(1.f - s / 2.5f, 1.24f * s + 1.f);
            brightness = s / 2.5f;
        }
        mBlockSprite.setScale(block->mAnimation ? block->mAnimation->mScale : sf::Vector2f(1.f, 1.f));
        QueueBlock(*block,
                   sf::Vector2f(board.x + block->mRect.left + 25.f + mShakeOffset.x,
                                board.y + block->mRect.top + 50.f + mShakeOffset.y),
                   brightness + block->mPulse);
    }
    mBlockSprite.setScale(1.f, 1.f);
}

TextParams GameMain::HudTextParams(unsigned int size, const sf::Vector2f& at, const sf::Color& colour,
                                   float shadowOffset, const sf::Vector2f& shift) const
{
    TextParams p;
    p.color = colour;
    p.shadowColor = sf::Color(0, 0, 0, 170);
    p.shadowOffset = shadowOffset;
    p.size = size;
    p.originX = 0.5f;
    p.originY = 0.5f;
    const sf::Vector2f window = LayoutToWindow(at + shift);
    p.x = window.x;
    p.y = window.y;
    return p;
}

namespace
{
// How far each HUD layer follows the shake, back to front; the captions stand on the middle one.
const sf::Vector2f kHudParallax[3] = {{0.3f, 0.4f}, {0.8f, 0.5f}, {1.f, 1.f}};
constexpr int kCaptionLayer = 1;
} // namespace

sf::Vector2f GameMain::HudLayerAt(int layer, const sf::Vector2f& shake) const
{
    const sf::Vector2f& share = kHudParallax[layer];
    const sf::Vector2f at = mLayoutOffset + sf::Vector2f(share.x * shake.x, share.y * shake.y);
    return mCore->mSoftwareRenderer ? SparseSprite::OnWholePixels(at) : at;
}

sf::Vector2f GameMain::HudTextShift() const
{
    const sf::Vector2f& share = kHudParallax[kCaptionLayer];
    return sf::Vector2f(share.x * mShakeOffset.x, share.y * mShakeOffset.y);
}

void GameMain::DrawHudText(const sf::Font& font, const std::string& caption, unsigned int size,
                           const sf::Vector2f& at, const sf::Color& colour, float shadowOffset)
{
    DrawShadowText(font, caption, HudTextParams(size, at, colour, shadowOffset, HudTextShift()));
}

void GameMain::DrawHudTexts()
{
    if (!mFont || !mFont->mLoaded)
        return;
    const sf::Font& font = *mFont->mAsset;
    // Under a software renderer the captions come from a cache, drawn again only when one of
    // them changes (the score counting up, the clock's second) and otherwise laid over the
    // frame as plain rectangles (see CaptionCache). In a shake they move with the panels they
    // stand on, by the whole pixels the panels move by.
    const bool cached = mCore->mSoftwareRenderer;
    std::vector<sf::Text> labels;
    auto text = [&](const std::string& caption, unsigned int size, float x, float y)
    {
        const sf::Color white(255, 255, 255, 255);
        if (!cached)
        {
            DrawHudText(font, caption, size, {x, y}, white, 3.f);
            return;
        }
        for (sf::Text& label : ShadowTextLabels(font, caption, HudTextParams(size, {x, y}, white, 3.f, {})))
            labels.push_back(std::move(label));
    };
    const GameCore& model = *mGameCore;
    if (model.mGameMode == Arcade)
    {
        char score[16];
        std::snprintf(score, sizeof score, "%08d", model.mShownScore);
        text("SCORE", 60, 464.f, 195.f);
        text(score, 41, 464.f, 252.f);
        text("Destroy", 30, 385.f, 360.f);
        text(std::to_string(std::max(model.mDestroyLeft, 0)), 70, 385.f, 420.f);
        text("Time", 30, 555.f, 360.f);
        text(std::to_string(model.mTimeLeft), 70, 555.f, 420.f);
    }
    else
    {
        text("MOVES", 60, 464.f, 195.f);
        text(std::to_string(model.mMovesLeft), 41, 464.f, 252.f);
    }
    text(model.mGameMode == Arcade ? "Arcade" : "Puzzle", 35, 266.f, 85.f);
    text("LVL " + std::to_string(model.mLevelIndex + 1), 35, 441.f, 85.f);
    if (!cached)
        return;
    if (!mCaptionCache.Refresh(labels))
    {
        // No texture to keep them in: drawn as they are, where the shake puts them.
        const sf::Vector2f shift = HudTextShift();
        for (sf::Text& label : labels)
        {
            label.move(shift);
            LinearPath::DrawText(mCore->mWindow, label);
        }
        return;
    }
    // Under a software renderer the panels' layer moves by whole pixels (see Draw).
    const sf::Vector2f moved = HudLayerAt(kCaptionLayer, mShakeOffset) - HudLayerAt(kCaptionLayer, {});
    mCaptionCache.Draw(mCore->mWindow, sf::Vector2i(static_cast<int>(moved.x), static_cast<int>(moved.y)));
}

bool GameMain::SplitVisible() const
{
    if (!(mSplitAmount > 0.f))
        return false;
    // The shader shifts each channel by offset x amount x 0.1 of the frame. Below half a
    // pixel every sample stays on its own pixel, so the pass would redraw the same frame.
    float largest = 0.f;
    for (const sf::Vector2f& o : mBoard->mSplitOffsets)
        largest = std::max({largest, std::fabs(o.x), std::fabs(o.y)});
    const sf::Vector2u size = mCore->mWindow.getSize();
    return largest * mSplitAmount * 0.1f * static_cast<float>(std::max(size.x, size.y)) >= 0.5f;
}

void GameMain::DrawPostEffects(sf::RenderWindow& window)
{
    if (SplitVisible() && mColorSplitShader && mColorSplitShader->mLoaded)
    {
        // The farthest any split reads: offsets up to 0.1, amount up to 1.9, times 0.1 of the
        // frame's height (a row more for where a shift lands between rows). Fixed, so the pass
        // keeps its textures from one flash to the next.
        const float height = static_cast<float>(window.getSize().y);
        const auto reach = static_cast<unsigned int>(std::ceil(0.1f * kSplitPeak * 0.1f * height)) + 1;
        // Under a software renderer the shader's shifts, in texels of the frame (offset x amount
        // x 0.1 of it), are drawn as three plain copies instead of three reads a pixel.
        bool copied = false;
        if (mCore->mSoftwareRenderer)
        {
            const sf::Vector2f frame(window.getSize());
            std::array<sf::Vector2f, 3> shifts;
            for (size_t k = 0; k < shifts.size(); ++k)
            {
                const sf::Vector2f o = mBoard->mSplitOffsets[k] * (mSplitAmount * 0.1f);
                shifts[k] = sf::Vector2f(o.x * frame.x, o.y * frame.y);
            }
            copied = mCore->ApplyChannelShifts(shifts, reach);
        }
        if (!copied)
            mCore->ApplyScreenShader(mColorSplitShader->mAsset.get(), reach);
    }
    if (mBoard->mResult == 2)
    {
        // The darken shader at phase 0.7 scales every colour by 0.7: a black veil at 30 %
        // opacity gives the same picture without copying the window first.
        LinearPath::FillRect(window, sf::FloatRect(sf::Vector2f(), sf::Vector2f(window.getSize())),
                             sf::Color(0, 0, 0, 77));
    }
}

} // namespace KV
