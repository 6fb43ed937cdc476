#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <vector>

namespace KV
{

// A picture kept in memory for LayerRows: its texels as decoded (RGBA, colours not multiplied
// by alpha), and of each row only its runs of filled texels (runs closer than a few clear
// texels are one run), each with a clear texel before and after it, which may be read too: the
// menu backdrop's layers are a few shapes and lines on empty pictures, about a sixth of their
// texels. An opaque picture keeps every texel, its rows whole.
class KeptPicture
{
public:
    struct Run
    {
        std::uint32_t first = 0, last = 0; // texels [first, last) of the row
        std::uint32_t offset = 0;          // where the texel before `first` is kept (a texel's index)
    };

    void Build(const sf::Image& picture);
    void Release();
    bool IsBuilt() const { return mWidth > 0 && mHeight > 0; }
    unsigned int Width() const { return mWidth; }
    unsigned int Height() const { return mHeight; }
    bool Opaque() const { return mOpaque; }
    std::size_t Bytes() const { return mTexels.size(); }
    // The texel at (x, y) as four bytes (transparent black outside the kept runs and the picture).
    std::uint32_t Texel(int x, int y) const;
    // Row `y`'s runs, from the left (none for a row beyond the picture).
    const Run* Runs(unsigned int y, std::size_t& count) const;
    // The texel at column `x` of `run` (x from first - 1 to last for a picture that is not
    // opaque, whose runs keep a clear texel either side).
    const std::uint8_t* TexelOf(const Run& run, int x) const
    {
        return mTexels.data() +
               (static_cast<std::size_t>(run.offset) + mPad + x - static_cast<int>(run.first)) * 4;
    }
    // The rows [top, bottom) that hold anything, and the columns their runs span together.
    sf::IntRect FilledArea() const { return mFilled; }

private:
    std::vector<std::uint8_t> mTexels;
    std::vector<Run> mRuns;
    // Row y's runs are mRuns[mRowRuns[y]] up to mRuns[mRowRuns[y + 1]].
    std::vector<std::uint32_t> mRowRuns;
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
        // Read with filtering between texels (a smooth texture), or the nearest texel (where a
        // scaled picture puts a pixel's centre exactly on a texel's edge, renderers may pick
        // either texel, and so may this).
        bool smooth = true;
    };

    // Composes rows [top, bottom) of a frame `width` pixels wide, starting from opaque
    // `clear`, then every layer in turn. Writes 4 bytes a pixel (blue first when `bgra`), the
    // rows from the bottom one up when `bottomUp` (as a render texture keeps them).
    static void Compose(const std::vector<Layer>& layers, unsigned int width, unsigned int top,
                        unsigned int bottom, bool bottomUp, bool bgra, sf::Color clear, std::uint8_t* out);
};

} // namespace KV
