#include "Effects/BandCache.h"

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{
// The scissor is plain OpenGL, which SFML 2.5 does not wrap: its entry points are asked of the
// current context instead of linking the library for them.
constexpr unsigned int kScissorTest = 0x0C11; // GL_SCISSOR_TEST
using EnableFn = void (*)(unsigned int);
using ScissorFn = void (*)(int, int, int, int);

struct Scissor
{
    EnableFn enable = nullptr;
    EnableFn disable = nullptr;
    ScissorFn box = nullptr;

    bool Load()
    {
        if (!enable)
        {
            enable = reinterpret_cast<EnableFn>(sf::Context::getFunction("glEnable"));
            disable = reinterpret_cast<EnableFn>(sf::Context::getFunction("glDisable"));
            box = reinterpret_cast<ScissorFn>(sf::Context::getFunction("glScissor"));
        }
        return enable && disable && box;
    }
};
Scissor gScissor;
bool gCatchUpEveryFrame = false;

// Copying a texture into the window's frame through a framebuffer blit (core since OpenGL 3.0;
// older renderers draw the sprite instead).
struct FrameBlit
{
    using GenFramebuffers = void (*)(int, unsigned int*);
    using DeleteFramebuffers = void (*)(int, const unsigned int*);
    using BindFramebuffer = void (*)(unsigned int, unsigned int);
    using FramebufferTexture2D = void (*)(unsigned int, unsigned int, unsigned int, unsigned int, int);
    using CheckFramebufferStatus = unsigned int (*)(unsigned int);
    using BlitFramebuffer = void (*)(int, int, int, int, int, int, int, int, unsigned int, unsigned int);
    using GetIntegerv = void (*)(unsigned int, int*);
    using IsEnabled = unsigned char (*)(unsigned int);

    static constexpr unsigned int kReadFramebuffer = 0x8CA8;
    static constexpr unsigned int kDrawFramebuffer = 0x8CA9;
    static constexpr unsigned int kReadBinding = 0x8CAA;
    static constexpr unsigned int kDrawBinding = 0x8CA6;
    static constexpr unsigned int kColourAttachment0 = 0x8CE0;
    static constexpr unsigned int kTexture2D = 0x0DE1;
    static constexpr unsigned int kComplete = 0x8CD5;
    static constexpr unsigned int kColourBufferBit = 0x4000;
    static constexpr unsigned int kNearest = 0x2600;
    static constexpr unsigned int kSampleBuffers = 0x80A8;

    bool looked = false;
    bool usable = false;
    GenFramebuffers gen = nullptr;
    DeleteFramebuffers remove = nullptr;
    BindFramebuffer bind = nullptr;
    FramebufferTexture2D attach = nullptr;
    CheckFramebufferStatus status = nullptr;
    BlitFramebuffer blit = nullptr;
    GetIntegerv getIntegerv = nullptr;
    IsEnabled isEnabled = nullptr;

    bool Load()
    {
        if (looked)
            return usable;
        looked = true;
        // A name can be looked up whether or not the renderer offers it; ask for the extension.
        if (!sf::Context::isExtensionAvailable("GL_ARB_framebuffer_object"))
            return false;
        gen = reinterpret_cast<GenFramebuffers>(sf::Context::getFunction("glGenFramebuffers"));
        remove = reinterpret_cast<DeleteFramebuffers>(sf::Context::getFunction("glDeleteFramebuffers"));
        bind = reinterpret_cast<BindFramebuffer>(sf::Context::getFunction("glBindFramebuffer"));
        attach = reinterpret_cast<FramebufferTexture2D>(sf::Context::getFunction("glFramebufferTexture2D"));
        status =
            reinterpret_cast<CheckFramebufferStatus>(sf::Context::getFunction("glCheckFramebufferStatus"));
        blit = reinterpret_cast<BlitFramebuffer>(sf::Context::getFunction("glBlitFramebuffer"));
        getIntegerv = reinterpret_cast<GetIntegerv>(sf::Context::getFunction("glGetIntegerv"));
        isEnabled = reinterpret_cast<IsEnabled>(sf::Context::getFunction("glIsEnabled"));
        usable =
            gen && remove && bind && attach && status && blit && getIntegerv && isEnabled && gScissor.Load();
        return usable;
    }

    // Copies `texture` (as large as the frame) over the whole frame of the active window.
    // The texture holds a render texture's rows, bottom-up like the frame's, so no flip.
    bool Copy(const sf::Texture& texture, sf::Vector2u size)
    {
        int read = 0, draw = 0;
        getIntegerv(kReadBinding, &read);
        getIntegerv(kDrawBinding, &draw);
        // The window's frame is the context's own framebuffer, whatever a render texture left
        // bound.
        bind(kDrawFramebuffer, 0);
        // Nothing can be blitted into a multisampled frame (a graphics card with antialiasing).
        int sampleBuffers = 0;
        getIntegerv(kSampleBuffers, &sampleBuffers);
        bool copied = false;
        if (sampleBuffers == 0)
        {
            // Framebuffer objects belong to one context: one made for this copy only, in the
            // window's, is never left behind in another.
            unsigned int source = 0;
            gen(1, &source);
            bind(kReadFramebuffer, source);
            attach(kReadFramebuffer, kColourAttachment0, kTexture2D, texture.getNativeHandle(), 0);
            if (status(kReadFramebuffer) == kComplete)
            {
                // A blit is clipped by the scissor box like drawing is.
                const bool scissored = isEnabled(kScissorTest) != 0;
                if (scissored)
                    gScissor.disable(kScissorTest);
                const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
                blit(0, 0, w, h, 0, 0, w, h, kColourBufferBit, kNearest);
                if (scissored)
                    gScissor.enable(kScissorTest);
                copied = true;
            }
            bind(kReadFramebuffer, static_cast<unsigned int>(read));
            remove(1, &source);
        }
        bind(kDrawFramebuffer, static_cast<unsigned int>(draw));
        return copied;
    }
};
FrameBlit gFrameBlit;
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
        if (!mTarget->create(size.x, size.y))
        {
            mTarget.reset();
            return false;
        }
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
    for (unsigned int round = mBandsDrawn > 0 ? rounds : 0; round < rounds; ++round)
    {
        unsigned int stalest = 0;
        float worst = -1.f;
        for (unsigned int band = 0; band < mBands; ++band)
        {
            const float behind = std::fabs(value - mBandValues[band]) * changePerUnit;
            if (behind > worst)
            {
                worst = behind;
                stalest = band;
            }
        }
        if (worst <= 0.f || worst < step)
            break;
        DrawBand(stalest, value, draw);
    }
    if (mBandsDrawn > 0)
        mTarget->display();
    return true;
}

void BandCache::DrawBand(unsigned int band, float value, const std::function<void(sf::RenderTarget&)>& draw)
{
    const unsigned int height = (mSize.y + mBands - 1) / mBands;
    const unsigned int top = std::min(band * height, mSize.y);
    const unsigned int bottom = std::min(top + height, mSize.y);
    if (bottom > top)
    {
        // Only the band's rows are written (and paid for): a scissor, not a narrower view, so
        // that every pixel is computed exactly as in a full-size draw.
        const bool scissored = mTarget->setActive(true) && gScissor.Load();
        if (!scissored)
        {
            // No scissor to be had: the whole picture is drawn anew, every band with it.
            mTarget->clear(mClearColour);
            draw(*mTarget);
            std::fill(mBandValues.begin(), mBandValues.end(), value);
            std::fill(mBandFilled.begin(), mBandFilled.end(), true);
            mBandsDrawn = mBands;
            return;
        }
        gScissor.enable(kScissorTest);
        // The texture's rows run bottom-up in the renderer's coordinates.
        gScissor.box(0, static_cast<int>(mSize.y - bottom), static_cast<int>(mSize.x),
                     static_cast<int>(bottom - top));
        // The band starts over from the clear colour, as the whole texture did.
        if (!mCoversAll)
        {
            sf::RectangleShape blank(
                sf::Vector2f(static_cast<float>(mSize.x), static_cast<float>(bottom - top)));
            blank.setPosition(0.f, static_cast<float>(top));
            blank.setFillColor(mClearColour);
            mTarget->draw(blank, sf::RenderStates(sf::BlendNone));
        }
        draw(*mTarget);
        if (mTarget->setActive(true))
            gScissor.disable(kScissorTest);
    }
    mBandValues[band] = value;
    mBandFilled[band] = true;
    ++mBandsDrawn;
}

const sf::Texture* BandCache::Texture() const
{
    return mTarget ? &mTarget->getTexture() : nullptr;
}

void BandCache::ReplaceFrame(sf::RenderWindow& window) const
{
    if (!mTarget)
        return;
    const sf::View& view = window.getView();
    const sf::View& plain = window.getDefaultView();
    const bool pixelForPixel = window.getSize() == mSize && view.getCenter() == plain.getCenter() &&
                               view.getSize() == plain.getSize() &&
                               view.getRotation() == plain.getRotation() &&
                               view.getViewport() == plain.getViewport();
    if (pixelForPixel && window.setActive(true) && gFrameBlit.Load() &&
        gFrameBlit.Copy(mTarget->getTexture(), mSize))
        return;
    window.draw(sf::Sprite(mTarget->getTexture()), sf::RenderStates(sf::BlendNone));
}

void BandCache::Release()
{
    mTarget.reset();
    mBandValues.clear();
    mBandFilled.clear();
    mSize = sf::Vector2u();
    mBandsDrawn = 0;
}

void BandCache::Invalidate()
{
    std::fill(mBandFilled.begin(), mBandFilled.end(), false);
}

} // namespace KV
