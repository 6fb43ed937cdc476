#include "Effects/SwayRows.h"

#include "Effects/PixelMath.h"
#include "Effects/SwayingSprite.h"
#include "Effects/WideLoops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KV
{

namespace
{
// The blend of texels `a` and `b` with weight `w` (0..256) of `b`, its colour multiplied by its
// alpha, into `out`.
inline void BlendTexel(const std::uint8_t* a, const std::uint8_t* b, unsigned int w, bool bgra,
                       std::uint8_t* out)
{
    unsigned int c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = (a[k] * (256 - w) + b[k] * w + 128) >> 8;
    const int first = bgra ? 2 : 0, third = bgra ? 0 : 2;
    out[first] = static_cast<std::uint8_t>(Div255(c[0] * c[3]));
    out[1] = static_cast<std::uint8_t>(Div255(c[1] * c[3]));
    out[third] = static_cast<std::uint8_t>(Div255(c[2] * c[3]));
    out[3] = static_cast<std::uint8_t>(c[3]);
}

#if defined(TILVAN_WIDE_LOOPS)
// Two pixels in each 128-bit half, as the narrow loop has them: the texels `a` and the ones
// after them `b`, weighed, their colour multiplied by their alpha.
TILVAN_WIDE inline __m256i BlendWide(__m256i a, __m256i b, __m256i wa, __m256i wb, bool bgra)
{
    const __m256i c = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb)),
                         _mm256_set1_epi16(128)),
        8);
    const __m256i alphaLanes = _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
    __m256i t = WideLoops::MulDiv255(c, WideLoops::SpreadAlpha(c));
    t = _mm256_or_si256(_mm256_andnot_si256(alphaLanes, t), _mm256_and_si256(alphaLanes, c));
    return bgra ? WideLoops::SwapRedBlue(t) : t;
}

// Pixels from `x` on, eight at a time, while texels x + shift .. x + shift + 8 lie inside the
// row; returns the first pixel left to the narrow loop. Each 128-bit half holds four pixels,
// unpacked and packed again within the half, so the order is kept.
TILVAN_WIDE int ComposeWide(const std::uint8_t* row, int shift, unsigned int w, bool bgra, std::uint8_t* dst,
                            int x, int to, int width)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - w)),
                  wb = _mm256_set1_epi16(static_cast<short>(w));
    for (; x + 8 <= to && x + shift + 9 <= width; x += 8)
    {
        const std::uint8_t* a = row + static_cast<std::size_t>(x + shift) * 4;
        const __m256i ta = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        const __m256i tb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4));
        const __m256i lo =
            BlendWide(_mm256_unpacklo_epi8(ta, zero), _mm256_unpacklo_epi8(tb, zero), wa, wb, bgra);
        const __m256i hi =
            BlendWide(_mm256_unpackhi_epi8(ta, zero), _mm256_unpackhi_epi8(tb, zero), wa, wb, bgra);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x * 4), _mm256_packus_epi16(lo, hi));
    }
    return x;
}
#endif
} // namespace

void SwayRows::Build(const sf::Image& picture)
{
    Release();
    const sf::Vector2u size = picture.getSize();
    if (size.x == 0 || size.y == 0)
        return;
    const std::uint8_t* px = picture.getPixelsPtr();
    const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
    mFirst.assign(size.y, 0);
    mLast.assign(size.y, 0);
    unsigned int filledTop = size.y, filledBottom = 0;
    for (unsigned int y = 0; y < size.y; ++y)
    {
        const std::uint8_t* row = px + static_cast<std::size_t>(y) * stride;
        unsigned int first = 0, last = size.x;
        while (first < size.x && row[first * 4 + 3] == 0)
            ++first;
        while (last > first && row[(last - 1) * 4 + 3] == 0)
            --last;
        mFirst[y] = first;
        mLast[y] = first < size.x ? last : first;
        if (mFirst[y] < mLast[y])
        {
            filledTop = std::min(filledTop, y);
            filledBottom = y + 1;
        }
    }
    // Only the rows from the first to the last filled one are kept: the plants grow from the
    // bottom, and the empty sky above them (a fifth of the picture) need not sit in memory.
    mFilledTop = filledTop < filledBottom ? filledTop : 0;
    if (filledTop < filledBottom)
        mTexels.assign(px + filledTop * stride, px + filledBottom * stride);
    mWidth = size.x;
    mHeight = size.y;
}

void SwayRows::Release()
{
    std::vector<std::uint8_t>().swap(mTexels);
    mFilledTop = 0;
    std::vector<unsigned int>().swap(mFirst);
    std::vector<unsigned int>().swap(mLast);
    mWidth = mHeight = 0;
}

bool SwayRows::AnyIn(int x0, int y0, int x1, int y1) const
{
    for (int y = std::max(y0, 0); y < std::min(y1, static_cast<int>(mHeight)); ++y)
    {
        const std::size_t row = static_cast<std::size_t>(y);
        if (mFirst[row] < mLast[row] && static_cast<int>(mFirst[row]) < x1 && static_cast<int>(mLast[row]) > x0)
            return true;
    }
    return false;
}

float SwayRows::ShiftAtRow(float topShift, unsigned int y) const
{
    const float height = static_cast<float>(mHeight);
    const auto shiftAt = [&](float edge)
    {
        const float above = 1.f - edge / height;
        return topShift * above * above;
    };
    const unsigned int top = y / SwayingSprite::kStripRows * SwayingSprite::kStripRows;
    const unsigned int bottom = std::min(top + SwayingSprite::kStripRows, mHeight);
    const float t = static_cast<float>(top), b = static_cast<float>(bottom);
    const float st = shiftAt(t), sb = shiftAt(b);
    return st + (sb - st) * (static_cast<float>(y) + 0.5f - t) / (b - t);
}

void SwayRows::Compose(float topShift, unsigned int top, unsigned int bottom, bool bottomUp, bool bgra,
                       std::uint8_t* out) const
{
    bottom = std::min(bottom, mHeight);
    const std::size_t stride = static_cast<std::size_t>(mWidth) * 4;
    const int width = static_cast<int>(mWidth);
#if defined(TILVAN_WIDE_LOOPS)
    const bool wide = WideLoops::Enabled();
#endif
    for (unsigned int y = top; y < bottom; ++y)
    {
        std::uint8_t* dst = out + (bottomUp ? bottom - 1 - y : y - top) * stride;
        std::memset(dst, 0, stride);
        if (mFirst[y] >= mLast[y])
            continue;
        // Pixel x reads the row at x + 0.5 + s: texels x + fl and the one after, weighted by the
        // shift's fraction. What reads beyond the picture's sides is not drawn (the strips stop
        // at them); texels past the filled ones are transparent and add nothing.
        const float s = ShiftAtRow(topShift, y);
        const float fl = std::floor(s);
        const int shift = static_cast<int>(fl);
        const unsigned int w = static_cast<unsigned int>(std::lround((s - fl) * 256.f));
        const int covered0 = static_cast<int>(std::ceil(-0.5f - s));
        const int covered1 = static_cast<int>(std::ceil(static_cast<float>(width) - 0.5f - s));
        const int from = std::max({0, static_cast<int>(mFirst[y]) - 1 - shift, covered0});
        const int to = std::min({width, static_cast<int>(mLast[y]) - shift, covered1});
        const std::uint8_t* row = mTexels.data() + static_cast<std::size_t>(y - mFilledTop) * stride;
        const auto texel = [&](int i)
        { return row + static_cast<std::size_t>(std::min(std::max(i, 0), width - 1)) * 4; };
        int x = from;
        // Texels x + shift .. x + shift + 4 all inside the row: four pixels at a time.
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w)),
                      wb = _mm_set1_epi16(static_cast<short>(w));
        const __m128i half = _mm_set1_epi16(128);
        const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        const auto blend = [&](__m128i a, __m128i b)
        {
            const __m128i c = _mm_srli_epi16(
                _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), half), 8);
            const __m128i alpha = SpreadAlpha(c);
            __m128i t = MulDiv255(c, alpha);
            t = _mm_or_si128(_mm_andnot_si128(alphaLanes, t), _mm_and_si128(alphaLanes, c));
            if (bgra)
                t = SwapRedBlue(t);
            return t;
        };
        if (x + shift < 0)
            for (; x < to && x + shift < 0; ++x)
                BlendTexel(texel(x + shift), texel(x + shift + 1), w, bgra, dst + x * 4);
#if defined(TILVAN_WIDE_LOOPS)
        if (wide)
            x = ComposeWide(row, shift, w, bgra, dst, x, to, width);
#endif
        for (; x + 4 <= to && x + shift + 5 <= width; x += 4)
        {
            const std::uint8_t* a = row + static_cast<std::size_t>(x + shift) * 4;
            const __m128i ta = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            const __m128i tb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4));
            const __m128i lo = blend(_mm_unpacklo_epi8(ta, zero), _mm_unpacklo_epi8(tb, zero));
            const __m128i hi = blend(_mm_unpackhi_epi8(ta, zero), _mm_unpackhi_epi8(tb, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x * 4), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < to; ++x)
            BlendTexel(texel(x + shift), texel(x + shift + 1), w, bgra, dst + x * 4);
    }
}

} // namespace KV
