/*
 * Packs a picture's alpha channel into 64-bit words, one bit per texel, and answers point and
 * rectangle queries from them. The constructor fills the words; At and AnyIn rely on the same
 * layout: word x / 64 of the row, bit x % 64 counted from the lowest.
 */
#include "Effects/AlphaMask.h"

#include <algorithm>

namespace KV
{

AlphaMask::AlphaMask(const sf::Uint8* pixels, unsigned int width, unsigned int height)
{
    if (!pixels || width == 0 || height == 0)
        return;
    mWidth = width;
    mHeight = height;
    // Rounded up so that each row starts on a new word: 100 texels take 2 words, and the 28 spare
    // bits stay 0.
    mWordsPerRow = (width + 63) / 64;
    mBits.assign(static_cast<size_t>(mWordsPerRow) * height, 0);
    bool opaque = true;
    for (unsigned int y = 0; y < height; ++y)
    {
        const sf::Uint8* alpha = pixels + static_cast<size_t>(y) * width * 4 + 3;
        uint64_t* row = &mBits[static_cast<size_t>(y) * mWordsPerRow];
        for (unsigned int x = 0; x < width; ++x)
        {
            const sf::Uint8 a = alpha[static_cast<size_t>(x) * 4];
            opaque = opaque && a == 255;
            row[x >> 6] |= static_cast<uint64_t>(a != 0) << (x & 63);
        }
    }
    mOpaque = opaque;
}

AlphaMask::AlphaMask(const sf::Image& image)
    : AlphaMask(image.getPixelsPtr(), image.getSize().x, image.getSize().y)
{
}

bool AlphaMask::At(unsigned int x, unsigned int y) const
{
    if (x >= mWidth || y >= mHeight)
        return false;
    return (mBits[static_cast<size_t>(y) * mWordsPerRow + (x >> 6)] >> (x & 63)) & 1u;
}

bool AlphaMask::AnyIn(unsigned int x0, unsigned int y0, unsigned int x1, unsigned int y1) const
{
    // Clipping comes before the emptiness test, which then also guarantees that x1 - 1 below
    // cannot wrap.
    x1 = std::min(x1, mWidth);
    y1 = std::min(y1, mHeight);
    if (x0 >= x1 || y0 >= y1)
        return false;
    const unsigned int firstWord = x0 >> 6, lastWord = (x1 - 1) >> 6;
    const uint64_t all = ~uint64_t(0);
    // For columns 70 to 129, words 1 and 2 are read: the first mask drops bits 0 to 5, the last
    // keeps bits 0 and 1.
    const uint64_t firstMask = all << (x0 & 63);
    // An x1 on a word boundary keeps the whole word, since a shift by 64 is undefined.
    const uint64_t lastMask = (x1 & 63) ? all >> (64 - (x1 & 63)) : all;
    for (unsigned int y = y0; y < y1; ++y)
    {
        const uint64_t* row = &mBits[static_cast<size_t>(y) * mWordsPerRow];
        for (unsigned int w = firstWord; w <= lastWord; ++w)
        {
            uint64_t bits = row[w];
            if (w == firstWord)
                bits &= firstMask;
            if (w == lastWord)
                bits &= lastMask;
            if (bits)
                return true;
        }
    }
    return false;
}

} // namespace KV
