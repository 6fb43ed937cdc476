#include "Effects/LayerRows.h"

#include "Effects/LinearPath.h"
#include "Effects/PixelMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace KV
{

void KeptPicture::Build(const sf::Image& picture)
{
    Release();
    const sf::Vector2u size = picture.getSize();
    const std::uint8_t* pixels = picture.getPixelsPtr();
    if (size.x == 0 || size.y == 0 || !pixels)
        return;
    mWidth = size.x;
    mHeight = size.y;
    mOpaque = true;
    for (std::size_t i = 0, n = static_cast<std::size_t>(mWidth) * mHeight; i < n && mOpaque; ++i)
        mOpaque = pixels[i * 4 + 3] == 255;
    mPad = mOpaque ? 0 : 1;
    // Clear texels between two runs that make them two: fewer, and the run before and its clear
    // texels would cost about as much as keeping them.
    constexpr unsigned int kGap = 16;
    mRowRuns.assign(mHeight + 1, 0);
    std::size_t kept = 0;
    int left = static_cast<int>(mWidth), right = 0, top = -1, bottom = 0;
    for (unsigned int y = 0; y < mHeight; ++y)
    {
        mRowRuns[y] = static_cast<std::uint32_t>(mRuns.size());
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * mWidth * 4;
        unsigned int x = 0;
        while (x < mWidth)
        {
            while (x < mWidth && row[x * 4 + 3] == 0)
                ++x;
            if (x == mWidth)
                break;
            Run run;
            run.first = x;
            unsigned int clear = 0;
            for (; x < mWidth && clear < kGap; ++x)
                clear = row[x * 4 + 3] == 0 ? clear + 1 : 0;
            run.last = x - clear;
            run.offset = static_cast<std::uint32_t>(kept);
            kept += run.last - run.first + 2 * mPad;
            mRuns.push_back(run);
            left = std::min(left, static_cast<int>(run.first));
            right = std::max(right, static_cast<int>(run.last));
            top = top < 0 ? static_cast<int>(y) : top;
            bottom = static_cast<int>(y) + 1;
        }
    }
    mRowRuns[mHeight] = static_cast<std::uint32_t>(mRuns.size());
    mFilled = top < 0 ? sf::IntRect() : sf::IntRect(left, top, right - left, bottom - top);
    mTexels.assign(kept * 4, 0);
    for (unsigned int y = 0; y < mHeight; ++y)
        for (std::uint32_t k = mRowRuns[y]; k < mRowRuns[y + 1]; ++k)
        {
            const Run& run = mRuns[k];
            std::memcpy(mTexels.data() + (static_cast<std::size_t>(run.offset) + mPad) * 4,
                        pixels + (static_cast<std::size_t>(y) * mWidth + run.first) * 4,
                        static_cast<std::size_t>(run.last - run.first) * 4);
        }
}

void KeptPicture::Release()
{
    std::vector<std::uint8_t>().swap(mTexels);
    std::vector<Run>().swap(mRuns);
    std::vector<std::uint32_t>().swap(mRowRuns);
    mFilled = sf::IntRect();
    mWidth = mHeight = mPad = 0;
    mOpaque = false;
}

std::uint32_t KeptPicture::Texel(int x, int y) const
{
    if (y < 0 || y >= static_cast<int>(mHeight))
        return 0;
    std::size_t count = 0;
    const Run* runs = Runs(static_cast<unsigned int>(y), count);
    for (std::size_t k = 0; k < count; ++k)
        if (x >= static_cast<int>(runs[k].first) && x < static_cast<int>(runs[k].last))
        {
            std::uint32_t texel;
            std::memcpy(&texel, TexelOf(runs[k], x), 4);
            return texel;
        }
    return 0;
}

const KeptPicture::Run* KeptPicture::Runs(unsigned int y, std::size_t& count) const
{
    if (y >= mHeight)
    {
        count = 0;
        return nullptr;
    }
    count = mRowRuns[y + 1] - mRowRuns[y];
    return mRuns.data() + mRowRuns[y];
}

namespace
{
using Blend = LayerRows::Blend;

#if defined(__SSE2__)
// One texel's four channels in the low four 16-bit lanes.
inline __m128i Lanes(const std::uint8_t* texel)
{
    std::int32_t t;
    std::memcpy(&t, texel, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(t), _mm_setzero_si128());
}

// Mixes the straight-alpha texel `t` (low four lanes, already filtered) into the opaque pixel
// `d`, its alpha scaled by the sprite's: as an 8-bit renderer blends, rounded once. The frame
// stays opaque.
inline void MixPixel(std::uint8_t* d, __m128i t, Blend blend, unsigned int spriteAlpha)
{
    unsigned int a = static_cast<unsigned int>(_mm_extract_epi16(t, 3));
    if (spriteAlpha != 255)
        a = Div255(a * spriteAlpha);
    if (a == 0 && blend != Blend::Copy)
        return;
    __m128i r = t;
    if (blend != Blend::Copy)
    {
        const __m128i alpha = _mm_set1_epi16(static_cast<short>(a));
        const __m128i below = Lanes(d);
        r = blend == Blend::Over ? Div255Lanes(_mm_add_epi16(
                                       _mm_mullo_epi16(t, alpha),
                                       _mm_mullo_epi16(below, _mm_set1_epi16(static_cast<short>(255 - a)))))
                                 : _mm_add_epi16(below, MulDiv255(t, alpha));
    }
    r = _mm_insert_epi16(r, 255, 3);
    const std::int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(r, r));
    std::memcpy(d, &out, 4);
}

// The texels at `row0` and `row1` (two each, side by side) filtered with weights `wx` across
// and `wy` down (0..255, of the second texel and row).
inline __m128i Bilinear(const std::uint8_t* row0, const std::uint8_t* row1, unsigned int wx, unsigned int wy)
{
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1)), zero);
    const __m128i down = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, _mm_set1_epi16(static_cast<short>(256 - wy))),
                                    _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(wy)))),
                      half),
        8);
    const short l = static_cast<short>(256 - wx), r = static_cast<short>(wx);
    const __m128i across = _mm_mullo_epi16(down, _mm_set_epi16(r, r, r, r, l, l, l, l));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(across, _mm_srli_si128(across, 8)), half), 8);
}
#else
inline void MixPixel(std::uint8_t* d, const std::uint8_t* t, Blend blend, unsigned int spriteAlpha)
{
    const unsigned int a = spriteAlpha == 255 ? t[3] : Div255(t[3] * spriteAlpha);
    if (a == 0 && blend != Blend::Copy)
        return;
    for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>(blend == Blend::Copy   ? t[k]
                                         : blend == Blend::Over ? Div255(t[k] * a + d[k] * (255 - a))
                                                                : std::min(255u, d[k] + Div255(t[k] * a)));
    d[3] = 255;
}
#endif

// The columns [x0, x1) of a row where `from + step * (x + 0.5)` lies in [low, high), widened
// by a column at either end (the loops check each pixel again).
void Within(double from, double step, double low, double high, int& x0, int& x1)
{
    if (std::fabs(step) < 1e-12)
    {
        if (from < low || from >= high)
            x1 = x0;
        return;
    }
    double a = (low - from) / step - 0.5, b = (high - from) / step - 0.5;
    if (a > b)
        std::swap(a, b);
    x0 = std::max(x0, static_cast<int>(std::floor(a)));
    x1 = std::min(x1, static_cast<int>(std::ceil(b)) + 1);
}

// Shifted on whole texels, unscaled and upright: the layer's texels land on pixels one for one.
bool TexelShift(const float* m, bool smooth, int& dx, int& dy)
{
    constexpr float kTiny = 1e-4f;
    if (std::fabs(m[0] - 1.f) > kTiny || std::fabs(m[5] - 1.f) > kTiny || std::fabs(m[1]) > kTiny ||
        std::fabs(m[4]) > kTiny)
        return false;
    // A pixel's centre lands at x + 0.5 + m[12] in the picture.
    const float ox = std::floor(0.5f + m[12]), oy = std::floor(0.5f + m[13]);
    if (smooth && (std::fabs(m[12] - ox) > kTiny || std::fabs(m[13] - oy) > kTiny))
        return false;
    dx = static_cast<int>(ox);
    dy = static_cast<int>(oy);
    return true;
}

#if defined(__SSE2__)
// Four pixels at once (16-bit lanes, two pixels a register) as MixPixel mixes one. A clear
// texel leaves its pixel as it was: t x 0 + d x 255 rounds back to d.
inline __m128i MixLanes(__m128i d, __m128i t, Blend blend, __m128i spriteAlpha, bool scaled)
{
    __m128i a = SpreadAlpha(t);
    if (scaled)
        a = MulDiv255(a, spriteAlpha);
    __m128i r = t;
    if (blend == Blend::Over)
        r = Div255Lanes(
            _mm_add_epi16(_mm_mullo_epi16(t, a), _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a))));
    else if (blend == Blend::Add)
        r = _mm_add_epi16(d, MulDiv255(t, a));
    return _mm_or_si128(r, _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0));
}
#endif

void ShiftedRow(const LayerRows::Layer& layer, int dx, int dy, unsigned int width, unsigned int y,
                std::uint8_t* row)
{
    const int py = static_cast<int>(y) + dy;
    if (py < 0 || py >= static_cast<int>(layer.picture->Height()))
        return;
    std::size_t count = 0;
    const KeptPicture::Run* runs = layer.picture->Runs(static_cast<unsigned int>(py), count);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i spriteAlpha = _mm_set1_epi16(static_cast<short>(layer.alpha));
    const bool scaled = layer.alpha != 255;
#endif
    for (std::size_t k = 0; k < count; ++k)
    {
        const KeptPicture::Run& run = runs[k];
        int x = std::max(0, static_cast<int>(run.first) - dx);
        const int x1 = std::min(static_cast<int>(width), static_cast<int>(run.last) - dx);
        const auto texel = [&](int at) { return layer.picture->TexelOf(run, at + dx); };
#if defined(__SSE2__)
        for (; x + 4 <= x1; x += 4)
        {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texel(x)));
            // Four clear texels change nothing (but where they replace what lies below).
            if (layer.blend != Blend::Copy && (_mm_movemask_epi8(_mm_cmpeq_epi8(t, zero)) & 0x8888) == 0x8888)
                continue;
            std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
            const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            const __m128i lo = MixLanes(_mm_unpacklo_epi8(below, zero), _mm_unpacklo_epi8(t, zero),
                                        layer.blend, spriteAlpha, scaled);
            const __m128i hi = MixLanes(_mm_unpackhi_epi8(below, zero), _mm_unpackhi_epi8(t, zero),
                                        layer.blend, spriteAlpha, scaled);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < x1; ++x)
        {
            const std::uint8_t* t = texel(x);
            if (t[3] == 0 && layer.blend != Blend::Copy)
                continue;
#if defined(__SSE2__)
            MixPixel(row + static_cast<std::size_t>(x) * 4, Lanes(t), layer.blend, layer.alpha);
#else
            MixPixel(row + static_cast<std::size_t>(x) * 4, t, layer.blend, layer.alpha);
#endif
        }
    }
}

// Two texels of a picture's row side by side, from column `i`: straight from the kept run
// wherever either lies in it (a clear texel is kept on either side), else transparent, or for
// an opaque picture read as a clamped texture reads it at its edges. Columns are mostly asked
// for from left to right, so the run last found is tried first.
struct RowReader
{
    const KeptPicture* picture = nullptr;
    int y = -1;
    const KeptPicture::Run* runs = nullptr;
    std::size_t count = 0, at = 0;
    // The run `at`: its first column read in one go, how many are, and that column's texel.
    int low = 0;
    unsigned int span = 0;
    const std::uint8_t* texels = nullptr;
    bool clamp = false;

    void Seek(int row)
    {
        if (row == y)
            return;
        y = row;
        const int h = static_cast<int>(picture->Height());
        const int r = clamp ? std::clamp(row, 0, h - 1) : row;
        count = 0;
        runs = r >= 0 && r < h ? picture->Runs(static_cast<unsigned int>(r), count) : nullptr;
        texels = nullptr;
        span = 0;
        if (count > 0)
            Take(0);
    }
    void Take(std::size_t k)
    {
        at = k;
        const KeptPicture::Run& run = runs[k];
        // An opaque picture's row is one run with no clear texels: pairs from 0 to width - 2.
        low = clamp ? 0 : static_cast<int>(run.first) - 1;
        span = clamp ? run.last - 1 : run.last - run.first + 1;
        texels = picture->TexelOf(run, low);
    }
    bool Empty() const { return count == 0; }
    // The first column of run `k` whose pair is read in one go.
    int PairLow(std::size_t k) const { return static_cast<int>(runs[k].first) - (clamp ? 0 : 1); }
    // The first and one past the last column whose pair reads anything of the row (an opaque
    // picture's edge texels stand in for what lies beyond them).
    int Low() const { return clamp ? -1 : PairLow(0); }
    int High() const
    {
        return clamp ? static_cast<int>(picture->Width()) : static_cast<int>(runs[count - 1].last);
    }
    // Makes the run holding column `i` (read in one go) the current one; false in a gap.
    bool Locate(int i)
    {
        if (count == 0)
            return false;
        if (static_cast<unsigned int>(i - low) < span)
            return true;
        std::size_t k = at;
        if (i >= low)
            while (k + 1 < count && i >= PairLow(k + 1))
                ++k;
        else
            while (k > 0 && i < PairLow(k))
                --k;
        if (k != at)
            Take(k);
        return static_cast<unsigned int>(i - low) < span;
    }
    // The first column read in one go of the first run starting after column `i`.
    int NextLow(int i) const
    {
        for (std::size_t k = 0; k < count; ++k)
            if (PairLow(k) > i)
                return PairLow(k);
        return std::numeric_limits<int>::max();
    }
    const std::uint8_t* Pair(int i, const std::uint8_t* clear, std::uint8_t* spare)
    {
        if (Locate(i))
            return texels + static_cast<std::size_t>(i - low) * 4;
        if (!clamp || count == 0)
            return clear;
        const int w = static_cast<int>(picture->Width());
        for (int k = 0; k < 2; ++k)
            std::memcpy(spare + k * 4, picture->TexelOf(runs[0], std::clamp(i + k, 0, w - 1)), 4);
        return spare;
    }
};

// The columns [low, high) whose pairs read anything of the rows used (at least one is).
void ReadColumns(const RowReader& upper, bool useUpper, const RowReader& lower, bool useLower, int& low,
                 int& high)
{
    low = std::numeric_limits<int>::max();
    high = std::numeric_limits<int>::min();
    if (useUpper)
    {
        low = upper.Low();
        high = upper.High();
    }
    if (useLower)
    {
        low = std::min(low, lower.Low());
        high = std::max(high, lower.High());
    }
}

#if defined(__SSE2__)
// An upright, unscaled layer between texels: every pixel mixes the same four neighbours with
// the same weights, so four pixels go at a time where the rows' runs hold all the texels they
// read. `s` and `t` are the fixed-point place of column `x0`'s texels, as TransformedRow keeps
// them; the texels come out as its pixel-by-pixel reads give them.
void UprightRow(const LayerRows::Layer& layer, RowReader& upper, RowReader& lower, std::int64_t s,
                std::int64_t t, int x0, int x1, std::int64_t sEnd, std::int64_t tEnd, std::int64_t lift,
                std::uint8_t* row)
{
    if (t < -lift || t >= tEnd)
        return;
    // The columns whose centres lie on the picture.
    constexpr std::int64_t kOne = std::int64_t(1) << 16;
    const auto column = [&](std::int64_t place) // the first column whose s reaches `place`
    { return x0 + static_cast<int>(std::max<std::int64_t>(0, (place - s + kOne - 1) >> 16)); };
    int x = std::max(x0, column(-lift));
    const int end = std::min(x1, column(sEnd));
    const int j = static_cast<int>(t >> 16);
    const unsigned int wx = static_cast<unsigned int>((s >> 8) & 255),
                       wy = static_cast<unsigned int>((t >> 8) & 255);
    // Column x reads texels i and i + 1 of rows j and j + 1, i = shift + x.
    const int shift = static_cast<int>(s >> 16) - x0;
    upper.Seek(j);
    lower.Seek(j + 1);
    // A row weighed by nothing is not read (the same texels come out).
    const bool useUpper = !upper.Empty() && wy < 256, useLower = !lower.Empty() && wy > 0;
    if (!useUpper && !useLower)
        return;
    int lo = 0, hi = 0;
    ReadColumns(upper, useUpper, lower, useLower, lo, hi);
    x = std::max(x, lo - shift);
    const int stop = std::min(end, hi - shift);
    alignas(16) static const std::uint8_t clear[8] = {};
    alignas(16) std::uint8_t spare0[8], spare1[8];
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i wUp = _mm_set1_epi16(static_cast<short>(256 - wy)),
                  wDown = _mm_set1_epi16(static_cast<short>(wy));
    const __m128i wLeft = _mm_set1_epi16(static_cast<short>(256 - wx)),
                  wRight = _mm_set1_epi16(static_cast<short>(wx));
    const __m128i spriteAlpha = _mm_set1_epi16(static_cast<short>(layer.alpha));
    const bool scaled = layer.alpha != 255;
    // Four columns from `at` read texels at .. at + 4 of a row: all in its kept run (with the
    // clear texels at its ends)?
    const auto holds = [](RowReader& r, int at)
    { return r.Locate(at) && at + 4 <= r.low + static_cast<int>(r.span); };
    const auto load = [&](const RowReader& r, bool used, int at, int plus)
    {
        return used ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                          r.texels + static_cast<std::size_t>(at - r.low + plus) * 4))
                    : zero;
    };
    for (; x < stop; ++x)
    {
        const int i = shift + x;
        if (x + 4 <= stop && (!useUpper || holds(upper, i)) && (!useLower || holds(lower, i)))
        {
            const __m128i a = load(upper, useUpper, i, 0), a1 = load(upper, useUpper, i, 1);
            const __m128i b = load(lower, useLower, i, 0), b1 = load(lower, useLower, i, 1);
            const __m128i any = _mm_or_si128(_mm_or_si128(a, a1), _mm_or_si128(b, b1));
            if (layer.blend != Blend::Copy &&
                (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) & 0x8888) == 0x8888)
            {
                x += 3;
                continue;
            }
            std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
            const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
            const auto mix = [&](bool high, __m128i under)
            {
                const auto unpack = [&](__m128i p)
                { return high ? _mm_unpackhi_epi8(p, zero) : _mm_unpacklo_epi8(p, zero); };
                const auto down = [&](__m128i p, __m128i q)
                {
                    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(unpack(p), wUp),
                                                                      _mm_mullo_epi16(unpack(q), wDown)),
                                                        half),
                                          8);
                };
                const __m128i left = down(a, b), right = down(a1, b1);
                const __m128i texel = _mm_srli_epi16(
                    _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(left, wLeft), _mm_mullo_epi16(right, wRight)),
                                  half),
                    8);
                return MixLanes(under, texel, layer.blend, spriteAlpha, scaled);
            };
            const __m128i out = _mm_packus_epi16(mix(false, _mm_unpacklo_epi8(below, zero)),
                                                 mix(true, _mm_unpackhi_epi8(below, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), out);
            x += 3;
            continue;
        }
        const bool inUpper = useUpper && upper.Locate(i), inLower = useLower && lower.Locate(i);
        if (!inUpper && !inLower && !upper.clamp)
        {
            // Between runs in both rows: on to where the next one begins.
            int next = stop + shift;
            if (useUpper)
                next = std::min(next, upper.NextLow(i));
            if (useLower)
                next = std::min(next, lower.NextLow(i));
            x = std::max(x, next - shift - 1);
            continue;
        }
        // (An opaque picture's edge texels are read again beyond its edges.)
        const std::uint8_t* p0 = !useUpper ? clear : upper.Pair(i, clear, spare0);
        const std::uint8_t* p1 = !useLower ? clear : lower.Pair(i, clear, spare1);
        if ((p0[3] | p0[7] | p1[3] | p1[7]) == 0 && layer.blend != Blend::Copy)
            continue;
        MixPixel(row + static_cast<std::size_t>(x) * 4, Bilinear(p0, p1, wx, wy), layer.blend, layer.alpha);
    }
}
#endif

void TransformedRow(const LayerRows::Layer& layer, const float* m, unsigned int width, unsigned int y,
                    std::uint8_t* row)
{
    const KeptPicture& picture = *layer.picture;
    const int w = static_cast<int>(picture.Width()), h = static_cast<int>(picture.Height());
    const double cy = y + 0.5;
    // Where the row's pixel centres land in the picture: u = u0 + du * (x + 0.5), likewise v.
    const double u0 = m[4] * cy + m[12], v0 = m[5] * cy + m[13];
    const double du = m[0], dv = m[1];
    // Only pixels whose centre lies on the picture are drawn; of those, only the ones that can
    // read a filled texel matter (a texel of margin around them for the filtering).
    int x0 = 0, x1 = static_cast<int>(width);
    Within(u0, du, 0.0, w, x0, x1);
    Within(v0, dv, 0.0, h, x0, x1);
    const bool opaque = picture.Opaque();
    if (!opaque)
    {
        const sf::IntRect filled = picture.FilledArea();
        Within(u0, du, filled.left - 1.0, filled.left + filled.width + 1.0, x0, x1);
        Within(v0, dv, filled.top - 1.0, filled.top + filled.height + 1.0, x0, x1);
    }
    x0 = std::max(x0, 0);
    x1 = std::min(x1, static_cast<int>(width));
    if (x0 >= x1)
        return;
    // Fixed point, 16 bits of fraction: the pixel centres' places, less half a texel for the
    // filtering (texel centres lie at half texels).
    constexpr double kOne = 65536.0;
    const double off = layer.smooth ? 0.5 : 0.0;
    std::int64_t s = std::llround((u0 + du * (x0 + 0.5) - off) * kOne),
                 t = std::llround((v0 + dv * (x0 + 0.5) - off) * kOne);
    const std::int64_t ds = std::llround(du * kOne), dt = std::llround(dv * kOne);
    const std::int64_t lift = layer.smooth ? std::int64_t(1) << 15 : 0;
    const std::int64_t sEnd = (static_cast<std::int64_t>(w) << 16) - lift,
                       tEnd = (static_cast<std::int64_t>(h) << 16) - lift;
    RowReader upper{&picture}, lower{&picture};
    upper.clamp = lower.clamp = opaque;
    alignas(16) static const std::uint8_t clear[8] = {};
    alignas(16) std::uint8_t spare0[8], spare1[8];
    const Blend blend = layer.blend;
    const unsigned int alpha = layer.alpha;
#if defined(__SSE2__)
    if (layer.smooth && ds == (std::int64_t(1) << 16) && dt == 0)
    {
        UprightRow(layer, upper, lower, s, t, x0, x1, sEnd, tEnd, lift, row);
        return;
    }
#endif
    for (int x = x0; x < x1;)
    {
        // The pixels up to `end` read the same rows.
        const std::int64_t j = t >> 16;
        int end = x1;
        if (dt > 0)
            end = static_cast<int>(std::min<std::int64_t>(x1, x + (((j + 1) << 16) - t + dt - 1) / dt));
        else if (dt < 0)
            end = static_cast<int>(std::min<std::int64_t>(x1, x + (t - (j << 16)) / -dt + 1));
        upper.Seek(static_cast<int>(j));
        if (layer.smooth)
            lower.Seek(static_cast<int>(j) + 1);
        const bool useUpper = !upper.Empty(), useLower = layer.smooth && !lower.Empty();
        // Only the columns reading the rows' runs (with their clear texels) can add anything:
        // those from `from` to `to` (a column more either way; each is checked again below).
        int from = x, to = end;
        if (!useUpper && !useLower)
            to = from;
        else if (!opaque && ds != 0)
        {
            int lo = 0, hi = 0;
            ReadColumns(upper, useUpper, lower, useLower, lo, hi);
            const double a = (static_cast<double>(lo) * kOne - static_cast<double>(s)) /
                             static_cast<double>(ds),
                         b = (static_cast<double>(hi) * kOne - static_cast<double>(s)) /
                             static_cast<double>(ds);
            from = x + std::clamp(static_cast<int>(std::floor(std::min(a, b))) - 1, 0, end - x);
            to = x + std::clamp(static_cast<int>(std::ceil(std::max(a, b))) + 1, 0, end - x);
        }
        const int segmentEnd = end;
        s += ds * (from - x);
        t += dt * (from - x);
        x = from;
        end = std::max(from, to);
#if defined(__SSE2__)
        if (opaque && layer.smooth && blend == Blend::Copy)
        {
            // An opaque picture's rows are whole: two texels side by side are read in one go
            // from the first column to the one before the last.
            const std::int64_t sLast = static_cast<std::int64_t>(w - 1) << 16;
            for (; x < end && s >= 0 && s < sLast && t >= 0 && t < tEnd; ++x, s += ds, t += dt)
            {
                const std::size_t at = static_cast<std::size_t>(s >> 16) * 4;
                const __m128i r =
                    Bilinear(upper.texels + at, lower.texels + at, static_cast<unsigned int>((s >> 8) & 255),
                             static_cast<unsigned int>((t >> 8) & 255));
                const std::int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(r, r));
                std::memcpy(row + static_cast<std::size_t>(x) * 4, &out, 4);
            }
        }
#endif
        for (; x < end; ++x, s += ds, t += dt)
        {
            // The pixel's centre itself must lie on the picture.
            if (s < -lift || t < -lift || s >= sEnd || t >= tEnd)
                continue;
            const int i = static_cast<int>(s >> 16);
            std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
            const std::uint8_t* p0 = upper.Pair(i, clear, spare0);
            if (!layer.smooth)
            {
                if (p0[3] == 0 && blend != Blend::Copy)
                    continue;
#if defined(__SSE2__)
                MixPixel(d, Lanes(p0), blend, alpha);
#else
                MixPixel(d, p0, blend, alpha);
#endif
                continue;
            }
            const std::uint8_t* p1 = lower.Pair(i, clear, spare1);
            if ((p0[3] | p0[7] | p1[3] | p1[7]) == 0 && blend != Blend::Copy)
                continue;
            const unsigned int wx = static_cast<unsigned int>((s >> 8) & 255),
                               wy = static_cast<unsigned int>((t >> 8) & 255);
#if defined(__SSE2__)
            MixPixel(d, Bilinear(p0, p1, wx, wy), blend, alpha);
#else
            std::uint8_t texel[4];
            for (int k = 0; k < 4; ++k)
            {
                const unsigned int a = (p0[k] * (256 - wy) + p1[k] * wy + 128) >> 8,
                                   b = (p0[k + 4] * (256 - wy) + p1[k + 4] * wy + 128) >> 8;
                texel[k] = static_cast<std::uint8_t>((a * (256 - wx) + b * wx + 128) >> 8);
            }
            MixPixel(d, texel, blend, alpha);
#endif
        }
        s += ds * (segmentEnd - x);
        t += dt * (segmentEnd - x);
        x = segmentEnd;
    }
}
} // namespace

void LayerRows::Compose(const std::vector<Layer>& layers, unsigned int width, unsigned int top,
                        unsigned int bottom, bool bottomUp, bool bgra, sf::Color clear, std::uint8_t* out)
{
    if (width == 0 || bottom <= top)
        return;
    const std::uint8_t clearTexel[4] = {clear.r, clear.g, clear.b, 255};
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    struct Placed
    {
        const Layer* layer;
        const float* m;
        bool shifted;
        int dx, dy;
    };
    std::vector<sf::Transform> inverses;
    inverses.reserve(layers.size());
    std::vector<Placed> placed;
    for (const Layer& layer : layers)
    {
        if (!layer.picture || !layer.picture->IsBuilt() || (layer.alpha == 0 && layer.blend != Blend::Copy))
            continue;
        inverses.push_back(layer.transform.getInverse());
        Placed p{&layer, inverses.back().getMatrix(), false, 0, 0};
        p.shifted = TexelShift(p.m, layer.smooth, p.dx, p.dy);
        placed.push_back(p);
    }
    for (unsigned int y = top; y < bottom; ++y)
    {
        std::uint8_t* row = out + (bottomUp ? bottom - 1 - y : y - top) * stride;
        for (unsigned int x = 0; x < width; ++x)
            std::memcpy(row + static_cast<std::size_t>(x) * 4, clearTexel, 4);
        for (const Placed& p : placed)
        {
            if (p.shifted)
                ShiftedRow(*p.layer, p.dx, p.dy, width, y, row);
            else
                TransformedRow(*p.layer, p.m, width, y, row);
        }
        if (bgra)
            LinearPath::CopyTexels(row, row, width, true);
    }
}

} // namespace KV
