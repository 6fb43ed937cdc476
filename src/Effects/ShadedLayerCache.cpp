/*
 * Remembers for each band the value it was last drawn with, and redraws by comparing that record
 * with the current value. Refresh makes the target and picks the bands, DrawBand draws and records
 * them, and Texture is null until a Refresh has made a target. Configure drops the target because
 * the records are sized by the band count only when one is made.
 */
#include "Effects/ShadedLayerCache.h"

#include <algorithm>
#include <cmath>

namespace KV
{

void ShadedLayerCache::Configure(float pixelsPerUnit, float visibleStep, unsigned int bands)
{
    mPixelsPerUnit = std::max(pixelsPerUnit, 0.f);
    mVisibleStep = std::max(visibleStep, 0.f);
    // DrawBand divides by this count, so it must not be zero.
    mBands = std::max(bands, 1u);
    Release();
}

bool ShadedLayerCache::Refresh(const sf::Texture& layer, SparseSprite& tiles, sf::Shader& shader,
                               const char* uniform, float value)
{
    mBandsDrawn = 0;
    const sf::Vector2u size = layer.getSize();
    if (size.x == 0 || size.y == 0)
        return false;
    if (!mTarget || mSize != size)
    {
        mTarget = std::make_unique<sf::RenderTexture>();
        if (!mTarget->create(size.x, size.y))
        {
            mTarget.reset();
            return false;
        }
        mTarget->setSmooth(layer.isSmooth());
        mTarget->clear(sf::Color::Transparent);
        mSize = size;
        mBandValues.assign(mBands, value);
        mBandFilled.assign(mBands, false);
    }

    if (std::find(mBandFilled.begin(), mBandFilled.end(), false) != mBandFilled.end())
    {
        for (unsigned int band = 0; band < mBands; ++band)
            if (!mBandFilled[band])
                DrawBand(layer, tiles, shader, uniform, value, band);
    }
    else
    {
        // The band furthest behind, if it is behind by a visible step.
        unsigned int stalest = 0;
        float worst = -1.f;
        for (unsigned int band = 0; band < mBands; ++band)
        {
            // At 4 texels per unit, a band drawn at 1.0 is 0.4 texels behind at 1.1, enough for a
            // step of 0.25. Ties go to the topmost band.
            const float behind = std::fabs(value - mBandValues[band]) * mPixelsPerUnit;
            if (behind > worst)
            {
                worst = behind;
                stalest = band;
            }
        }
        // The first test keeps a still value from redrawing when the visible step is 0.
        if (worst > 0.f && worst >= mVisibleStep)
            DrawBand(layer, tiles, shader, uniform, value, stalest);
    }
    if (mBandsDrawn > 0)
        mTarget->display();
    return true;
}

void ShadedLayerCache::DrawBand(const sf::Texture& layer, SparseSprite& tiles, sf::Shader& shader,
                                const char* uniform, float value, unsigned int band)
{
    // Rounded up so the bands reach the last row: 100 rows in 6 bands give 17 each, where 16 would
    // leave four undrawn.
    const unsigned int height = (mSize.y + mBands - 1) / mBands;
    shader.setUniform(uniform, value);
    // Without blending the band holds exactly what the shader gives, alpha included; drawn
    // later with normal blending it lands as the shader's output would have.
    sf::RenderStates states(sf::BlendNone);
    states.shader = &shader;
    const sf::Sprite sprite(layer);
    tiles.DrawRows(*mTarget, sprite, states, band * height, (band + 1) * height);
    mBandValues[band] = value;
    mBandFilled[band] = true;
    ++mBandsDrawn;
}

const sf::Texture* ShadedLayerCache::Texture() const
{
    return mTarget ? &mTarget->getTexture() : nullptr;
}

void ShadedLayerCache::Release()
{
    mTarget.reset();
    mBandValues.clear();
    mBandFilled.clear();
    mSize = sf::Vector2u();
    mBandsDrawn = 0;
}

} // namespace KV
