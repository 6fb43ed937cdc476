#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace KV
{

// x / 255 rounded to the nearest, for x up to 255 x 255: how an 8-bit renderer scales a colour
// by an alpha, which the pictures worked out on the CPU round as it does.
inline unsigned int Div255(unsigned int x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

#if defined(__SSE2__)
// Two texels as eight 16-bit lanes (red, green, blue, alpha each, or blue first):

// x / 255 rounded, per lane, for lanes up to 255 x 255 (a blend's sum of two products).
inline __m128i Div255Lanes(__m128i x)
{
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// a x b / 255 rounded, per lane, for lanes up to 255.
inline __m128i MulDiv255(__m128i a, __m128i b)
{
    return Div255Lanes(_mm_mullo_epi16(a, b));
}

// Each texel's alpha in all four of its lanes.
inline __m128i SpreadAlpha(__m128i texels)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(texels, 0xff), 0xff);
}

// Red and blue swapped in each texel (RGBA to BGRA and back).
inline __m128i SwapRedBlue(__m128i texels)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(texels, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
}
#endif

} // namespace KV
