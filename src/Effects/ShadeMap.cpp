#include "Effects/ShadeMap.h"

#include <algorithm>
#include <cmath>

namespace KV
{

void ShadeMap::Build(const sf::Image& picture, unsigned int step)
{
    mSamples.clear();
    mSize = sf::Vector2f();
    const sf::Vector2u size = picture.getSize();
    if (size.x == 0 || size.y == 0 || step == 0)
        return;
    mStep = static_cast<float>(step);
    mSize = sf::Vector2f(size);
    // Samples at 0, step, 2 step ... and one more at the far edge, so that every texel lies
    // between two samples in each direction.
    mColumns = (size.x - 1) / step + 2;
    mRows = (size.y - 1) / step + 2;
    mSamples.reserve(static_cast<size_t>(mColumns) * mRows);
    for (unsigned int j = 0; j < mRows; ++j)
        for (unsigned int i = 0; i < mColumns; ++i)
        {
            const unsigned int x = std::min(i * step, size.x - 1), y = std::min(j * step, size.y - 1);
            mSamples.push_back(picture.getPixel(x, y).a);
        }
}

float ShadeMap::LightAt(const sf::Vector2f& texel) const
{
    if (mSamples.empty())
        return 1.f;
    // A sample holds its texel's value at the texel's centre.
    const sf::Vector2f q(std::min(std::max(texel.x - 0.5f, 0.f), mSize.x - 1.f),
                         std::min(std::max(texel.y - 0.5f, 0.f), mSize.y - 1.f));
    const float u = q.x / mStep, v = q.y / mStep;
    const unsigned int i = std::min(static_cast<unsigned int>(u), mColumns - 2);
    const unsigned int j = std::min(static_cast<unsigned int>(v), mRows - 2);
    // The last column and row of samples sit at the picture's edge, not a whole step on.
    const float x0 = static_cast<float>(i) * mStep, y0 = static_cast<float>(j) * mStep;
    const float x1 = std::min(x0 + mStep, mSize.x - 1.f), y1 = std::min(y0 + mStep, mSize.y - 1.f);
    const float fx = x1 > x0 ? std::min(1.f, (q.x - x0) / (x1 - x0)) : 0.f;
    const float fy = y1 > y0 ? std::min(1.f, (q.y - y0) / (y1 - y0)) : 0.f;
    const auto at = [this](unsigned int c, unsigned int r)
    { return 1.f - static_cast<float>(mSamples[static_cast<size_t>(r) * mColumns + c]) / 255.f; };
    const float top = at(i, j) + (at(i + 1, j) - at(i, j)) * fx;
    const float bottom = at(i, j + 1) + (at(i + 1, j + 1) - at(i, j + 1)) * fx;
    return top + (bottom - top) * fy;
}

} // namespace KV
