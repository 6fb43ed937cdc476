#pragma once

// The CPU's pixel loops that the main thread runs while the renderer's threads draw (the
// sway's rows, the overlay laid over them, the far layer's rows and the glows' light) take
// eight texels at a time where the processor has AVX2, four (SSE2) elsewhere. The game is built
// for any x86-64 processor, so the wide loops are compiled for AVX2 alone and chosen as the game
// runs. Both give the same texels; tests compare them.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TILVAN_WIDE_LOOPS 1
#define TILVAN_WIDE __attribute__((target("avx2")))
#endif

namespace KV::WideLoops
{

// The processor has AVX2 and the wide loops are not switched off.
bool Enabled();
// Switches the wide loops off (tests: the narrow loops' texels to compare with) or on again.
void Use(bool use);

#if defined(TILVAN_WIDE_LOOPS)
// a x b / 255 rounded, per 16-bit lane, for lanes up to 255 (see MulDiv255).
TILVAN_WIDE inline __m256i MulDiv255(__m256i a, __m256i b)
{
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Each texel's alpha in all four of its 16-bit lanes.
TILVAN_WIDE inline __m256i SpreadAlpha(__m256i texels)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(texels, 0xff), 0xff);
}

// Red and blue swapped in each texel of 16-bit lanes.
TILVAN_WIDE inline __m256i SwapRedBlue(__m256i texels)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(texels, _MM_SHUFFLE(3, 0, 1, 2)),
                                  _MM_SHUFFLE(3, 0, 1, 2));
}
#endif

} // namespace KV::WideLoops
