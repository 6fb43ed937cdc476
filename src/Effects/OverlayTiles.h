#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace KV
{

// A still picture with premultiplied colours, made of pictures laid one over another, and laid
// in turn over rows of texels as they are worked out on the CPU. Under a software renderer the
// arcade backdrop's front layer and vignette stand still over the swaying layer at rest; laid
// over its rows once, where the sway's cache is written, they cost nothing more a frame, where
// drawing them blended over the whole window cost several milliseconds. Kept as 32 x 32 tiles,
// only those that hold anything.
class OverlayTiles
{
public:
    static constexpr unsigned int kTile = 32;

    // An empty (transparent) overlay of `size` texels.
    void Reset(sf::Vector2u size);
    void Release();
    bool IsBuilt() const { return mSize.x > 0 && mSize.y > 0; }
    sf::Vector2u Size() const { return mSize; }
    // Lays `picture` (straight alpha, as decoded) over what the overlay holds, its top-left corner
    // at `at` in the overlay, inside `within` only (the part of the overlay ever seen). Scaled, it
    // is read at each texel's centre without smoothing, as an unsmoothed texture is drawn.
    void LayOver(const sf::Image& picture, sf::Vector2i at, const sf::IntRect& within,
                 sf::Vector2f scale = sf::Vector2f(1.f, 1.f));
    // Anything not transparent in `rect`, to the tile.
    bool AnyIn(const sf::IntRect& rect) const;
    // Once every picture is laid: tiles with no red or green (a dark blue veil, the vignette
    // alone) keep only their blue and alpha, half the memory.
    void Compact();
    std::size_t Bytes() const;

    // Lays the overlay over rows [top, bottom) of premultiplied texels, Size().x a row (in the
    // order given by `bottomUp`, as a render texture keeps its rows; `bgra` puts blue first),
    // as a premultiplied picture goes over another: its colour added, what lies below kept by
    // one minus its alpha. Rounded once, where drawing each picture over the rows in turn rounds
    // at each: within a level or two of that.
    void LayOverRows(unsigned int top, unsigned int bottom, bool bottomUp, bool bgra,
                     std::uint8_t* rows) const;

private:
    static constexpr std::size_t kTileTexels = kTile * kTile;
    // RGBA, or blue and alpha only where mBlueAndAlpha says so; null where the tile holds nothing.
    std::vector<std::unique_ptr<std::uint8_t[]>> mTiles;
    std::vector<bool> mBlueAndAlpha;
    sf::Vector2u mSize;
    unsigned int mColumns = 0;
};

} // namespace KV
