#pragma once

#include <SFML/Graphics.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace KV
{

class SparseSprite;

// A picture that moves slowly (layers turning or drifting by a few pixels a second, glows
// breathing) kept in a texture, so that a frame copies it instead of drawing and filtering every
// layer again. The picture's inputs are summed up by one value (the time they move by, say)
// and the most any pixel can move per unit of it. The texture is redrawn in horizontal bands,
// the stalest first and only a few a frame, once a band lags by a visible step: the cost of
// drawing the layers is spread over several frames and nothing is drawn while the value
// stands still. A new texture is filled whole. With the value standing still the cached
// picture is exactly what drawing the layers gives.
class BandCache
{
public:
    // `visibleStep`: how far a band may lag before it is redrawn, in the unit of the rate given
    // to Refresh (pixels for moving layers, colour steps for the glows' breathing);
    // `bandsPerRefresh`: how many stale bands one Refresh redraws at most.
    void Configure(unsigned int bands, float visibleStep, unsigned int bandsPerRefresh = 1);

    // Brings the texture (of `size`) up to `value`. `draw` draws the picture as it is now into
    // the target it is given, in the target's own pixels, as it would into a window of that
    // size; only the band being redrawn is written (so only its pixels are paid for).
    // `changePerUnit` is the most the picture changes (in the step's unit) when the value
    // changes by one. `clearColour` is what the texture holds before anything is drawn. False
    // when no texture could be made: the caller then draws the layers directly.
    bool Refresh(sf::Vector2u size, float value, float changePerUnit,
                 const std::function<void(sf::RenderTarget&)>& draw,
                 sf::Color clearColour = sf::Color::Transparent);

    // Where the bands meet (rows from the top, rising, one fewer than there are bands), in
    // place of bands of equal height. Two bands redrawn at different moments show a seam where
    // something moves across their edge; a caller keeps the edges off its moving shapes. Edges
    // that do not fit the texture are ignored.
    void SetBandEdges(std::vector<unsigned int> edges) { mEdges = std::move(edges); }

    // How fast each band's pixels move, as shares of the `changePerUnit` given to Refresh (one
    // per band, from the top): a band whose picture moves less is redrawn less often. All bands
    // move alike when none are given, or not one per band.
    void SetBandRates(std::vector<float> rates) { mRates = std::move(rates); }

    // The picture covers every pixel with opaque pixels drawn without blending: a band is then
    // not blanked before it is redrawn (that would only be painted over).
    void SetPictureCoversAll(bool covers) { mCoversAll = covers; }

    const sf::Texture* Texture() const;
    // The texture keeps its texels as BGRA (see LinearPath::Prepare), for a caller writing them.
    bool StoredAsBgra() const { return mBgra; }
    // Puts the cached picture on `target` in place of what it held, unblended (the picture is
    // opaque where it is used so); nothing without a texture.
    void DrawReplacing(sf::RenderTarget& target) const;
    // For a layer composed on a transparent texture with the usual alpha blending (which leaves
    // each texel's colour already multiplied by its alpha): lays it over `target` as drawing the
    // layer itself there would, the cached picture placed by `placed` (its position and origin;
    // its texture is ignored) and drawn only through the tiles of `tiles`, built for a picture
    // of the cache's size (or whole, when they are not built).
    void DrawOver(sf::RenderTarget& target, SparseSprite& tiles, const sf::Sprite& placed) const;
    // How a picture with premultiplied colours goes over another: its colour is added as it
    // is, and what lies below shows through by one minus its alpha.
    static const sf::BlendMode kPremultipliedOver;
    // Frees the texture (the screen is hidden); the next Refresh fills it anew.
    void Release();
    // Makes every band stale: the next Refresh draws them all (an input jumped).
    void Invalidate();
    unsigned int BandsDrawnLastRefresh() const { return mBandsDrawn; }

    // Every cache brings every band that lags at all up to date on each refresh: the frames
    // then show exactly what drawing the layers gives, whatever frames came before (for
    // picture-by-picture comparisons of two builds; slow).
    static void CatchUpEveryFrame(bool on);

private:
    void DrawBand(unsigned int band, float value, const std::function<void(sf::RenderTarget&)>& draw);
    // The rows [top, bottom) of a band in a texture of the current size.
    void BandRows(unsigned int band, unsigned int& top, unsigned int& bottom) const;

    std::unique_ptr<sf::RenderTexture> mTarget;
    std::vector<float> mBandValues;
    std::vector<bool> mBandFilled;
    std::vector<unsigned int> mEdges;
    std::vector<float> mRates;
    sf::Vector2u mSize;
    sf::Color mClearColour = sf::Color::Transparent;
    float mVisibleStep = 0.25f;
    unsigned int mBands = 8;
    unsigned int mBandsPerRefresh = 1;
    unsigned int mBandsDrawn = 0;
    bool mCoversAll = false;
    bool mBgra = false;
};

} // namespace KV
