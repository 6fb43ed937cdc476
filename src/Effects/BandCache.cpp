/*
 * Keeps a drawn picture in a texture and renews it in horizontal bands as its input value moves.
 * Refresh makes the texture when needed, then either fills the bands that hold nothing valid or
 * redraws the stalest ones; both go through DrawBand, which confines the writing to the rows
 * BandRows gives. mBandValues records the value each band was last drawn at, and mBandFilled
 * whether its pixels count at all. DrawReplacing and DrawOver only read the texture, so Refresh
 * has to succeed before them.
 */
#include "Effects/BandCache.h"

#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"
#include "Effects/SparseSprite.h"

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{
// Shared by every cache in the program, not a setting of one of them.
bool gCatchUpEveryFrame = false;
} // namespace

void BandCache::CatchUpEveryFrame(bool on)
{
    gCatchUpEveryFrame = on;
}

void BandCache::Configure(unsigned int bands, float visibleStep, unsigned int bandsPerRefresh)
{
    mBands = std::max(bands, 1u);
    mVisibleStep = std::max(visibleStep, 0.f);
    mBandsPerRefresh = std::max(bandsPerRefresh, 1u);
    // The per-band arrays were sized for the old band count; releasing makes the next Refresh size
    // them anew.
    Release();
}

bool BandCache::Refresh(sf::Vector2u size, float value, float changePerUnit,
                        const std::function<void(sf::RenderTarget&)>& draw, sf::Color clearColour)
{
    mBandsDrawn = 0;
    mClearColour = clearColour;
    if (size.x == 0 || size.y == 0)
        return false;
    if (!mTarget || mSize != size)
    {
        mTarget = std::make_unique<sf::RenderTexture>();
        // On failure the target is dropped, so Texture() returns null and the next Refresh tries
        // again.
        if (!mTarget->create(size.x, size.y))
        {
            mTarget.reset();
            return false;
        }
        mBgra = LinearPath::Prepare(*mTarget);
        mTarget->clear(clearColour);
        mSize = size;
        mBandValues.assign(mBands, value);
        mBandFilled.assign(mBands, false);
    }

    for (unsigned int band = 0; band < mBands; ++band)
        if (!mBandFilled[band])
            DrawBand(band, value, draw);
    const unsigned int rounds = gCatchUpEveryFrame ? mBands : mBandsPerRefresh;
    const float step = gCatchUpEveryFrame ? 0.f : mVisibleStep;
    // When bands were filled just above, the loop starts at its end and is skipped: the stale ones
    // wait for the next call.
    for (unsigned int round = mBandsDrawn > 0 ? rounds : 0; round < rounds; ++round)
    {
        unsigned int stalest = 0;
        float worst = -1.f;
        for (unsigned int band = 0; band < mBands; ++band)
        {
            const float rate = mRates.size() == mBands ? mRates[band] : 1.f;
            // With the value 0.5 further on, a change of 2 per unit and a rate of 0.25, the band
            // is 0.25 behind, just enough for the default step.
            const float behind = std::fabs(value - mBandValues[band]) * changePerUnit * rate;
            if (behind > worst)
            {
                worst = behind;
                stalest = band;
            }
        }
        // The test against 0 matters when the step is 0: without it a picture standing still would
        // be redrawn.
        if (worst <= 0.f || worst < step)
            break;
        DrawBand(stalest, value, draw);
    }
    // SFML needs display() after drawing before the texture is read.
    if (mBandsDrawn > 0)
        mTarget->display();
    return true;
}

void BandCache::BandRows(unsigned int band, unsigned int& top, unsigned int& bottom) const
{
    // Edges {30, 70} with 3 bands and 100 rows give [0, 30), [30, 70) and [70, 100). A single
    // misfit discards them all in favour of equal heights.
    bool edgesFit = mEdges.size() + 1 == mBands;
    for (size_t i = 0; edgesFit && i < mEdges.size(); ++i)
        edgesFit = mEdges[i] > (i == 0 ? 0u : mEdges[i - 1]) && mEdges[i] < mSize.y;
    if (edgesFit)
    {
        top = band == 0 ? 0u : mEdges[band - 1];
        bottom = band + 1 == mBands ? mSize.y : mEdges[band];
        return;
    }
    // Rounded up so that the bands reach the last row: 100 rows in 8 bands make 13 each, and the
    // last gets 9. In a very low texture the last bands can be empty.
    const unsigned int height = (mSize.y + mBands - 1) / mBands;
    top = std::min(band * height, mSize.y);
    bottom = std::min(top + height, mSize.y);
}

void BandCache::DrawBand(unsigned int band, float value, const std::function<void(sf::RenderTarget&)>& draw)
{
    unsigned int top = 0, bottom = 0;
    BandRows(band, top, bottom);
    // An empty band draws nothing but is still marked filled below, so it is not tried again on
    // each call.
    if (bottom > top)
    {
        // Only the band's rows are written (and paid for): a scissor, not a narrower view, so
        // that every pixel is computed exactly as in a full-size draw.
        // The texture's rows run bottom-up in the renderer's coordinates.
        const bool scissored =
            OpaqueDraw::SetScissor(*mTarget, 0, static_cast<int>(mSize.y - bottom), static_cast<int>(mSize.x),
                                   static_cast<int>(bottom - top));
        if (!scissored)
        {
            // No scissor to be had: the whole picture is drawn anew, every band with it.
            mTarget->clear(mClearColour);
            draw(*mTarget);
            // Marking every band current ends the caller's loops as well: none is unfilled or
            // behind any more.
            std::fill(mBandValues.begin(), mBandValues.end(), value);
            std::fill(mBandFilled.begin(), mBandFilled.end(), true);
            mBandsDrawn = mBands;
            return;
        }
        // The band starts over from the clear colour, as the whole texture did.
        if (!mCoversAll)
        {
            // Unblended, so that the fill replaces the old pixels; a transparent colour blended
            // over them would change nothing.
            LinearPath::FillRect(*mTarget,
                                 sf::FloatRect(0.f, static_cast<float>(top), static_cast<float>(mSize.x),
                                               static_cast<float>(bottom - top)),
                                 mClearColour, sf::RenderStates(sf::BlendNone));
        }
        draw(*mTarget);
        // Lifted at once, or later drawing into this target would be cut to the band.
        OpaqueDraw::ClearScissor(*mTarget);
    }
    mBandValues[band] = value;
    mBandFilled[band] = true;
    ++mBandsDrawn;
}

const sf::Texture* BandCache::Texture() const
{
    // The pointer is borrowed: Release, Configure or a Refresh at another size destroys the
    // texture behind it.
    return mTarget ? &mTarget->getTexture() : nullptr;
}

void BandCache::DrawReplacing(sf::RenderTarget& target) const
{
    if (!mTarget)
        return;
    const sf::Texture& texture = mTarget->getTexture();
    sf::RenderStates states(sf::BlendNone);
    PlainTexture::Apply(states, &texture, sf::Color::White);
    LinearPath::DrawSprite(target, sf::Sprite(texture), states);
}

// A stored colour of 100 at half alpha over 200 gives 100 + 200 * 0.5 = 200; the usual blending
// would multiply the 100 by its alpha a second time.
const sf::BlendMode BandCache::kPremultipliedOver(sf::BlendMode::One, sf::BlendMode::OneMinusSrcAlpha);

void BandCache::DrawOver(sf::RenderTarget& target, SparseSprite& tiles, const sf::Sprite& placed) const
{
    if (!mTarget)
        return;
    // Only origin and position are taken over; a scale, rotation or tint of `placed` has no
    // effect.
    sf::Sprite cached(mTarget->getTexture());
    cached.setOrigin(placed.getOrigin());
    cached.setPosition(placed.getPosition());
    tiles.Draw(target, cached, sf::RenderStates(kPremultipliedOver));
}

void BandCache::Release()
{
    // The settings (band count, step, edges, rates) survive; only the texture and the state that
    // describes it go.
    mTarget.reset();
    mBandValues.clear();
    mBandFilled.clear();
    mSize = sf::Vector2u();
    mBandsDrawn = 0;
}

void BandCache::Invalidate()
{
    // The texture stays and can still be drawn until then; without one the list is empty and
    // nothing happens.
    std::fill(mBandFilled.begin(), mBandFilled.end(), false);
}

} // namespace KV
