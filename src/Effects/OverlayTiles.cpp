/*
 * Keeps a mostly empty picture as square tiles of premultiplied RGBA texels and blends it over
 * rows of pixels. Reset sets the size, LayOver paints pictures in and creates a tile only where
 * something visible lands, Compact then halves the tiles without red or green, and LayOverRows
 * reads them back over the caller's rows. A tile and its entry in mBlueAndAlpha share one index,
 * row of tiles times mColumns plus column, and that entry decides whether the tile is read at two
 * or four bytes a texel.
 */
#include "Effects/OverlayTiles.h"

#include "Effects/PixelMath.h"
#include "Effects/SparseSprite.h"
#include "Effects/WideLoops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{

// Premultiplied `over` laid over premultiplied `below` (4 channels, the same order).
inline void Over(const std::uint8_t* over, std::uint8_t* below)
{
    // A below of 255 under 128 with alpha 128 keeps 127 of 255: 128 + 127 = 255. The cap matters
    // when a colour exceeds its alpha: 200 with alpha 100 over 255 would come to 355 and wrap
    // round in the byte.
    const unsigned int keep = 255u - over[3];
    for (int k = 0; k < 4; ++k)
        below[k] = static_cast<std::uint8_t>(std::min(255u, over[k] + Div255(below[k] * keep)));
}

#if defined(TILVAN_WIDE_LOOPS)
// Two texels in each 128-bit half, as the narrow loop has them: the overlay's texels `o` (blue
// first already when `bgra`) over the row's `d`.
TILVAN_WIDE inline __m256i OverWide(__m256i o, __m256i d, bool bgra)
{
    if (bgra)
        o = WideLoops::SwapRedBlue(o);
    // The sum may pass 255 here, since the lanes are 16 bits wide; the caller's saturating pack
    // caps it as Over's minimum does.
    return _mm256_add_epi16(
        o, WideLoops::MulDiv255(d, _mm256_sub_epi16(_mm256_set1_epi16(255), WideLoops::SpreadAlpha(o))));
}

// Lays `count` texels of a tile's row (`bytes` 2: blue and alpha only) over `row`, eight at a
// time; returns how many it laid (the rest are left to the narrow loop). Each 128-bit half
// holds four texels, unpacked and packed again within the half, so the order is kept.
TILVAN_WIDE unsigned int LayOverWide(const std::uint8_t* o, unsigned int bytes, std::uint8_t* row,
                                     unsigned int count, bool bgra)
{
    const __m256i zero = _mm256_setzero_si256();
    unsigned int x = 0;
    // Stops while fewer than eight texels are left, so neither the tile's row nor the target's is
    // touched past `count`.
    for (; x + 8 <= count; x += 8)
    {
        __m256i lo, hi;
        if (bytes == 2)
        {
            const __m256i ba =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(o + x * 2)));
            // Interleaving zeros in 32-bit steps rebuilds (0, 0, blue, alpha). `lo` gets texels 0,
            // 1, 4, 5 and `hi` 2, 3, 6, 7, the same split the byte unpacking gives the row's
            // texels, so the two line up.
            lo = _mm256_unpacklo_epi32(zero, ba);
            hi = _mm256_unpackhi_epi32(zero, ba);
        }
        else
        {
            const __m256i ov = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + x * 4));
            lo = _mm256_unpacklo_epi8(ov, zero);
            hi = _mm256_unpackhi_epi8(ov, zero);
        }
        std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                            _mm256_packus_epi16(OverWide(lo, _mm256_unpacklo_epi8(dv, zero), bgra),
                                                OverWide(hi, _mm256_unpackhi_epi8(dv, zero), bgra)));
    }
    return x;
}
#endif
} // namespace

// Drops whatever was laid before and starts with null tiles. The divisions round up: a width one
// texel over kTile takes two columns, and a width of zero none.
void OverlayTiles::Reset(sf::Vector2u size)
{
    Release();
    mSize = size;
    mColumns = (size.x + kTile - 1) / kTile;
    mTiles.resize(static_cast<std::size_t>(mColumns) * ((size.y + kTile - 1) / kTile));
    mBlueAndAlpha.assign(mTiles.size(), false);
}

void OverlayTiles::Release()
{
    // Swapping with an empty temporary gives the vectors' memory back, which clear() need not do.
    std::vector<std::unique_ptr<std::uint8_t[]>>().swap(mTiles);
    std::vector<bool>().swap(mBlueAndAlpha);
    mSize = sf::Vector2u();
    mColumns = 0;
}

// Samples the nearest texel, without smoothing. `at` and `within` are in the overlay's texels, and
// later pictures go over earlier ones.
void OverlayTiles::LayOver(const sf::Image& picture, sf::Vector2i at, const sf::IntRect& within,
                           sf::Vector2f scale)
{
    const sf::Vector2u size = picture.getSize();
    if (size.x == 0 || size.y == 0 || scale.x <= 0.f || scale.y <= 0.f)
        return;
    // The picture's texel under the centre of the overlay's texel `i` along one axis.
    const auto texel = [](int i, int from, float s)
    { return static_cast<int>(std::floor((static_cast<double>(i - from) + 0.5) / static_cast<double>(s))); };
    // Rounded up so that a partly covered last texel is still tried: 3 texels at scale 1.5 span
    // 4.5, so 5 are visited.
    const int width = static_cast<int>(std::ceil(static_cast<double>(size.x) * scale.x));
    const int height = static_cast<int>(std::ceil(static_cast<double>(size.y) * scale.y));
    // Clipping to the overlay keeps the divisions and remainders by kTile on non-negative numbers
    // and the tile index in range.
    const int x0 = std::max({0, at.x, within.left}), y0 = std::max({0, at.y, within.top});
    const int x1 = std::min({static_cast<int>(mSize.x), at.x + width, within.left + within.width});
    const int y1 = std::min({static_cast<int>(mSize.y), at.y + height, within.top + within.height});
    const std::uint8_t* px = picture.getPixelsPtr();
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const int u = texel(x, at.x, scale.x), v = texel(y, at.y, scale.y);
            // The rounded-up size can reach past the picture: in the case of 3 texels at 1.5, the
            // fifth gives floor(4.5 / 1.5) = 3, one beyond the last.
            if (u < 0 || v < 0 || u >= static_cast<int>(size.x) || v >= static_cast<int>(size.y))
                continue;
            const std::uint8_t* s =
                px + (static_cast<std::size_t>(v) * size.x + static_cast<std::size_t>(u)) * 4;
            // Skipped before the tile is looked up, so a wholly transparent region never allocates
            // one.
            if (s[3] == 0)
                continue;
            const std::size_t index =
                static_cast<std::size_t>(y / kTile) * mColumns + static_cast<std::size_t>(x / kTile);
            std::unique_ptr<std::uint8_t[]>& tile = mTiles[index];
            if (!tile)
                tile = std::make_unique<std::uint8_t[]>(kTileTexels * 4); // zeroed
            else if (mBlueAndAlpha[index])
                continue; // compacted tiles take nothing more (Compact comes last)
            // Premultiplied as the layers' textures keep it.
            std::uint8_t texel[4] = {s[0], s[1], s[2], s[3]};
            SparseSprite::Premultiply(texel, 1);
            Over(texel, tile.get() + ((y % kTile) * kTile + x % kTile) * 4);
        }
}

// Call it after the last LayOver. One texel with any red or green keeps its whole tile at four
// bytes.
void OverlayTiles::Compact()
{
    for (std::size_t i = 0; i < mTiles.size(); ++i)
    {
        const std::uint8_t* t = mTiles[i].get();
        // A tile already compacted must be passed over: read at four bytes a texel, it would be
        // overrun.
        if (!t || mBlueAndAlpha[i])
            continue;
        bool blueAndAlpha = true;
        for (std::size_t k = 0; k < kTileTexels && blueAndAlpha; ++k)
            blueAndAlpha = t[k * 4] == 0 && t[k * 4 + 1] == 0;
        if (!blueAndAlpha)
            continue;
        auto compact = std::make_unique<std::uint8_t[]>(kTileTexels * 2);
        for (std::size_t k = 0; k < kTileTexels; ++k)
        {
            compact[k * 2] = t[k * 4 + 2];
            compact[k * 2 + 1] = t[k * 4 + 3];
        }
        mTiles[i] = std::move(compact);
        // Set together with the new pointer, as readers take the tile's stride from this flag.
        mBlueAndAlpha[i] = true;
    }
}

// Counts the texel storage alone, without the vectors that hold the pointers and flags.
std::size_t OverlayTiles::Bytes() const
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < mTiles.size(); ++i)
        if (mTiles[i])
            bytes += kTileTexels * (mBlueAndAlpha[i] ? 2 : 4);
    return bytes;
}

// Answers by whole tiles: true means a tile exists there, though its texels inside `rect` may all
// be transparent.
bool OverlayTiles::AnyIn(const sf::IntRect& rect) const
{
    const int x0 = std::max(0, rect.left), y0 = std::max(0, rect.top);
    const int x1 = std::min(static_cast<int>(mSize.x), rect.left + rect.width);
    const int y1 = std::min(static_cast<int>(mSize.y), rect.top + rect.height);
    // The casts keep the comparison signed, so a negative end, from a rectangle wholly left of or
    // above the overlay, stops the loop at once.
    for (int ty = y0 / static_cast<int>(kTile); ty * static_cast<int>(kTile) < y1; ++ty)
        for (int tx = x0 / static_cast<int>(kTile); tx * static_cast<int>(kTile) < x1; ++tx)
            if (mTiles[static_cast<std::size_t>(ty) * mColumns + static_cast<std::size_t>(tx)])
                return true;
    return false;
}

// `rows` holds premultiplied rows as wide as the overlay, without padding, blue first when `bgra`.
// They are blended in place, and pixels under null tiles stay untouched.
void OverlayTiles::LayOverRows(unsigned int top, unsigned int bottom, bool bottomUp, bool bgra,
                               std::uint8_t* rows) const
{
    bottom = std::min(bottom, mSize.y);
    const std::size_t stride = static_cast<std::size_t>(mSize.x) * 4;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    // Two texels: the overlay's colour plus the row's by one minus the overlay's alpha.
    const auto over = [&](__m128i o, __m128i d)
    {
        if (bgra)
            o = SwapRedBlue(o);
        return _mm_add_epi16(o, MulDiv255(d, _mm_sub_epi16(full, SpreadAlpha(o))));
    };
#endif
#if defined(TILVAN_WIDE_LOOPS)
    const bool wide = WideLoops::Enabled();
#endif
    for (unsigned int y = top; y < bottom; ++y)
    {
        // For rows 10 to 14, y = 10 lands in row 0, or in row 3 when bottom-up. `bottom` is
        // already clamped to the overlay's height here.
        std::uint8_t* row = rows + (bottomUp ? bottom - 1 - y : y - top) * stride;
        const std::size_t tileRow = static_cast<std::size_t>(y / kTile) * mColumns;
        for (unsigned int tx = 0; tx < mColumns; ++tx)
        {
            const std::uint8_t* tile = mTiles[tileRow + tx].get();
            if (!tile)
                continue;
            // A compact tile holds blue and alpha only, as (0, 0, blue, alpha) texels.
            const bool compact = mBlueAndAlpha[tileRow + tx];
            const unsigned int bytes = compact ? 2 : 4;
            const std::uint8_t* o = tile + (y % kTile) * kTile * bytes;
            const unsigned int x0 = tx * kTile, x1 = std::min(x0 + kTile, mSize.x);
            // The loops below share `x`, each taking up where the one before stopped: a last
            // column 13 texels wide goes as 8, 4 and 1 when all three run.
            unsigned int x = x0;
#if defined(TILVAN_WIDE_LOOPS)
            if (wide)
                x += LayOverWide(o, bytes, row + static_cast<std::size_t>(x0) * 4, x1 - x0, bgra);
#endif
#if defined(__SSE2__)
            for (; x + 4 <= x1; x += 4)
            {
                const std::uint8_t* t = o + (x - x0) * bytes;
                __m128i lo, hi;
                if (compact)
                {
                    // Loads just the eight bytes of four compact texels; a 16-byte load could run
                    // past the tile's end in its last row.
                    const __m128i ba =
                        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)), zero);
                    lo = _mm_unpacklo_epi32(zero, ba);
                    hi = _mm_unpackhi_epi32(zero, ba);
                }
                else
                {
                    const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
                    lo = _mm_unpacklo_epi8(ov, zero);
                    hi = _mm_unpackhi_epi8(ov, zero);
                }
                std::uint8_t* d = row + static_cast<std::size_t>(x) * 4;
                const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                                 _mm_packus_epi16(over(lo, _mm_unpacklo_epi8(dv, zero)),
                                                  over(hi, _mm_unpackhi_epi8(dv, zero))));
            }
#endif
            for (; x < x1; ++x)
            {
                const std::uint8_t* t = o + (x - x0) * bytes;
                const std::uint8_t red = compact ? 0 : t[0], green = compact ? 0 : t[1];
                const std::uint8_t blue = compact ? t[0] : t[2], alpha = compact ? t[1] : t[3];
                // The tile is stored red first whatever the target, so the swap is made here for
                // each texel; alpha stays last in both orders.
                const std::uint8_t texel[4] = {bgra ? blue : red, green, bgra ? red : blue, alpha};
                Over(texel, row + static_cast<std::size_t>(x) * 4);
            }
        }
    }
}

} // namespace KV
