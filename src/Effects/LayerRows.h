#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <vector>

namespace KV
{

// A picture kept in memory for LayerRows: its texels as decoded (RGBA, colours not multiplied
// by alpha), and for each row only the run
// of texels from its first to its last one with any alpha (the menu backdrop's layers are a
// few shapes on empty pictures: about a quarter of their texels). An opaque picture keeps
// every texel.
class KeptPicture
{
public:
    void Build(const sf::Image& picture);
    void Release();
    bool IsBuilt() const { return mWidth > 0 && mHeight > 0; }
    unsigned int Width() const { return mWidth; }
    unsigned int Height() const { return mHeight; }
    bool Opaque() const { return mOpaque; }
    std::size_t Bytes() const { return mTexels.size(); }
    // The texel at (x, y) as four bytes (transparent black outside the kept runs and the picture).
    std::uint32_t Texel(int x, int y) const;
    // The kept run of row `y`: texels [first, last) start at the pointer; empty when first == last.
    // A picture that is not opaque keeps a clear texel before and after each run, which may be
    // read too.
    const std::uint8_t* Row(unsigned int y, unsigned int& first, unsigned int& last) const;
    // The rows [top, bottom) that hold anything, and the columns their runs span together.
    sf::IntRect FilledArea() const { return mFilled; }

private:
    std::vector<std::uint8_t> mTexels;
    std::vector<std::uint32_t> mOffset, mFirst, mLast;
    sf::IntRect mFilled;
    unsigned int mWidth = 0;
    unsigned int mHeight = 0;
    // The clear texels kept on either side of a run.
    unsigned int mPad = 0;
    bool mOpaque = false;
};

// Layers of a backdrop composed on the CPU, a few rows of the window at a time, into rows of
// texels for a cache texture: what drawing the layers' sprites one after another over an
// opaque frame gives (upright, turned or between pixels, smoothed or not), within a few colour
// levels of a software renderer's own rounding. A software renderer shades every layer's pixels
// again for each band of a cache it redraws; here the layers' texels are read and mixed in
// one pass, for the cost of a layer or two drawn.
class LayerRows
{
public:
    enum class Blend
    {
        Copy, // the texel replaces what lies below (an opaque back layer drawn without blending)
        Over, // the usual alpha blending
        Add   // its colour times its alpha added to what lies below (sf::BlendAdd)
    };
    struct Layer
    {
        const KeptPicture* picture = nullptr;
        // From the picture's texels to the window's pixels (the sprite's transform).
        sf::Transform transform;
        Blend blend = Blend::Over;
        // The sprite's alpha, which scales the texels' alpha.
        std::uint8_t alpha = 255;
        // Read with filtering between texels (a smooth texture), or the nearest texel.
        bool smooth = true;
    };

    // Composes rows [top, bottom) of a frame `width` pixels wide, starting from opaque
    // `clear`, then every layer in turn. Writes 4 bytes a pixel (blue first when `bgra`), the
    // rows from the bottom one up when `bottomUp` (as a render texture keeps them).
    static void Compose(const std::vector<Layer>& layers, unsigned int width, unsigned int top,
                        unsigned int bottom, bool bottomUp, bool bgra, sf::Color clear, std::uint8_t* out);
};

} // namespace KV
