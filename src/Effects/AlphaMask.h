#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <vector>

namespace KV
{

// One bit per texel of a picture: does it hold anything (alpha above zero)? Made from the
// decoded pixels when a texture is loaded, it lets the tiled drawing find a picture's empty
// tiles without reading the texture back from the renderer (slow on every driver, and the
// slowest part of bringing a screen up under a software renderer). 1/32 of the picture's size.
class AlphaMask
{
public:
    AlphaMask() = default;
    // From RGBA pixels, row after row.
    AlphaMask(const sf::Uint8* pixels, unsigned int width, unsigned int height);
    explicit AlphaMask(const sf::Image& image);

    unsigned int Width() const { return mWidth; }
    unsigned int Height() const { return mHeight; }
    bool Empty() const { return mWidth == 0 || mHeight == 0; }
    // Every texel fully opaque (alpha 255).
    bool Opaque() const { return mOpaque; }
    bool At(unsigned int x, unsigned int y) const;
    // Any texel in [x0, x1) x [y0, y1) holds something; the rectangle is clipped to the picture.
    bool AnyIn(unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1) const;

private:
    unsigned int mWidth = 0;
    unsigned int mHeight = 0;
    unsigned int mWordsPerRow = 0;
    bool mOpaque = false;
    std::vector<uint64_t> mBits;
};

} // namespace KV
