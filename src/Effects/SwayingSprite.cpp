#include "Effects/SwayingSprite.h"

#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{
// Rows are drawn in strips of kStripRows: a strip's corners take the shift of their own height
// and the rows between them a straight blend of the two, which departs from the curve by at
// most the top shift x (16 / height)^2 / 4 (0.003 pixels for a 42-pixel sway over 900 rows).
// Strips one row high would follow the curve exactly but cost far more: a software renderer
// shades pixels in small squares, and a one-row strip leaves most of each square unused.
// Runs closer than this are drawn as one: a few empty texels cost less than another quad.
constexpr unsigned int kJoinGap = 16;
} // namespace

void SwayingSprite::Build(const AlphaMask& mask)
{
    mRuns.clear();
    mPlaced = false;
    mBuilt = false;
    const unsigned int w = mask.Width(), h = mask.Height();
    if (mask.Empty())
        return;
    std::vector<bool> reach(w);
    for (unsigned int top = 0; top < h; top += kStripRows)
    {
        const unsigned int bottom = std::min(top + kStripRows, h);
        // What the strip's pixels can read: its own rows' texels and those of the rows just
        // above and below, one texel further either way (bilinear filtering at fractions).
        std::fill(reach.begin(), reach.end(), false);
        for (unsigned int y = top > 0 ? top - 1 : 0; y <= std::min(bottom, h - 1); ++y)
            for (unsigned int x = 0; x < w; ++x)
                if (mask.At(x, y))
                {
                    reach[x] = true;
                    if (x > 0)
                        reach[x - 1] = true;
                    if (x + 1 < w)
                        reach[x + 1] = true;
                }
        for (unsigned int x = 0; x < w;)
        {
            if (!reach[x])
            {
                ++x;
                continue;
            }
            unsigned int end = x;
            while (end < w && reach[end])
                ++end;
            if (!mRuns.empty() && mRuns.back().top == top && x - mRuns.back().right <= kJoinGap)
                mRuns.back().right = end;
            else
                mRuns.push_back({top, bottom, x, end});
            x = end;
        }
    }
    mWidth = w;
    mHeight = h;
    mBuilt = true;
}

void SwayingSprite::Place(float topShift, const sf::Color& colour)
{
    mVertices.clear();
    const float width = static_cast<float>(mWidth), height = static_cast<float>(mHeight);
    // The shift at a height on the picture: pixel centres (half a row below a row's top edge)
    // get exactly the curve's value for their row.
    const auto shiftAt = [&](float y)
    {
        const float above = 1.f - y / height;
        return topShift * above * above;
    };
    std::vector<sf::Vector2f> shape, clipped;
    for (const Run& run : mRuns)
    {
        const float t = static_cast<float>(run.top), b = static_cast<float>(run.bottom);
        const float l = static_cast<float>(run.left), r = static_cast<float>(run.right);
        const float st = shiftAt(t), sb = shiftAt(b);
        // Well inside the picture, the run goes as the upright rectangle around its slanted
        // strip, with the same shift across it: a software renderer's fast path takes upright
        // rectangles only (see LinearPath). The slivers beside the strip read texels outside
        // every run of this strip (runs lie more than kJoinGap apart) and rows beyond it, all
        // empty, so they add nothing.
        const float slant = std::fabs(st - sb);
        const float x0 = l - std::max(st, sb), x1 = r - std::min(st, sb);
        if (slant + 2.f < static_cast<float>(kJoinGap) && x0 >= 0.f && x1 <= width && l >= slant + 1.f &&
            r + slant + 1.f <= width)
        {
            for (const sf::Vector2f& p : LinearPath::Corners(x0, t, x1, b))
                mVertices.append(sf::Vertex(p, colour, sf::Vector2f(p.x + (p.y == t ? st : sb), p.y)));
            continue;
        }
        // The run's texels moved by the shift, and then only what stays on the picture's own
        // area: the layer is a picture of its size, which the sway reads from, not a wider one.
        shape = {{l - st, t}, {r - st, t}, {r - sb, b}, {l - sb, b}};
        for (const float edge : {0.f, width})
        {
            const float side = edge == 0.f ? 1.f : -1.f; // which side of the edge is kept
            clipped.clear();
            for (size_t k = 0; k < shape.size(); ++k)
            {
                const sf::Vector2f p = shape[k], q = shape[(k + 1) % shape.size()];
                const bool pIn = side * (p.x - edge) >= 0.f, qIn = side * (q.x - edge) >= 0.f;
                if (pIn)
                    clipped.push_back(p);
                if (pIn != qIn)
                    clipped.push_back({edge, p.y + (q.y - p.y) * (edge - p.x) / (q.x - p.x)});
            }
            shape.swap(clipped);
        }
        // Every point reads the texel it came from: its place plus the shift at its height.
        for (size_t k = 1; k + 1 < shape.size(); ++k)
            for (const sf::Vector2f& at : {shape[0], shape[k], shape[k + 1]})
            {
                const float shift = st + (sb - st) * (at.y - t) / (b - t);
                mVertices.append(sf::Vertex(at, colour, sf::Vector2f(at.x + shift, at.y)));
            }
    }
    mPlacedShift = topShift;
    mPlacedColour = colour;
    mPlaced = true;
}

void SwayingSprite::Draw(sf::RenderTarget& target, const sf::Sprite& sprite, float topShift,
                         sf::RenderStates states)
{
    if (!mBuilt || !sprite.getTexture())
    {
        target.draw(sprite, states);
        return;
    }
    if (!mPlaced || topShift != mPlacedShift || sprite.getColor() != mPlacedColour)
        Place(topShift, sprite.getColor());
    states.transform *= sprite.getTransform();
    states.texture = sprite.getTexture();
    PlainTexture::Apply(states, states.texture, sprite.getColor());
    OpaqueDraw::Draw(target, mVertices, states);
}

} // namespace KV
