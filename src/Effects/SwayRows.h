#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <vector>

namespace KV
{

// The swaying layer (see SwayingSprite) worked out on the CPU, row by row, for a software
// renderer. Every row of the sway is its picture's row moved sideways by one shift, so each
// pixel is the blend of two neighbouring texels with the same weight all along the row: a
// few instructions a pixel here, where the renderer shades the strips' slanted texture reads at
// several times the cost (it was the dearest part of a gameplay frame's backdrop, and its
// redraws the longest frames). The rows come out as the strips drawn over transparent texels
// would leave them: colours multiplied by alpha, within a level or two of the renderer's
// rounding.
class SwayRows
{
public:
    // Keeps the picture's texels (RGBA, as decoded) and where each row has any.
    void Build(const sf::Image& picture);
    bool IsBuilt() const { return mWidth > 0; }
    void Release();
    unsigned int Width() const { return mWidth; }
    unsigned int Height() const { return mHeight; }

    // Rows [top, bottom) of the layer swayed by `topShift` texels at the top (as
    // SwayingSprite::Draw takes it), written to `out` (4 bytes a texel, `bottom - top` rows of
    // Width() texels, in the order given by `bottomUp`: as a render texture keeps its rows);
    // `bgra` puts blue first.
    void Compose(float topShift, unsigned int top, unsigned int bottom, bool bottomUp, bool bgra,
                 std::uint8_t* out) const;

    // Any texel of the picture in [x0, x1) x [y0, y1) holds something (to its rows' filled ends).
    bool AnyIn(int x0, int y0, int x1, int y1) const;

    // The shift at the centre of texel row `y`: the strips' blend between the shifts at their
    // top and bottom edges (see SwayingSprite).
    float ShiftAtRow(float topShift, unsigned int y) const;

private:
    // The picture's rows from the first filled one (mFilledTop) to the last; the rows outside
    // them are empty (first == last below) and never read.
    std::vector<std::uint8_t> mTexels;
    unsigned int mFilledTop = 0;
    // Per row, the texels with any alpha: [first, last), empty when first == last.
    std::vector<unsigned int> mFirst, mLast;
    unsigned int mWidth = 0;
    unsigned int mHeight = 0;
};

} // namespace KV
