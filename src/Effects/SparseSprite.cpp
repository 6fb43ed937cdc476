#include "Effects/SparseSprite.h"

#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace KV
{

namespace
{
// Only moved and scaled, not turned.
bool Upright(const sf::Transform& transform)
{
    const float* m = transform.getMatrix();
    return m[1] == 0.f && m[4] == 0.f;
}

// Appends the target's rectangle from (x0, y0) to (x1, y1) as two triangles (see
// LinearPath::Corners) reading the texels `at` maps its corners to, on the grid that keeps a
// read along a slant a rectangle for the renderer (LinearPath::OnTexelGrid).
template <typename At>
void AppendSlanted(sf::VertexArray& into, float x0, float y0, float x1, float y1, const sf::Color& colour,
                   const At& at, const sf::Vector2u& textureSize)
{
    const auto grid = LinearPath::OnTexelGrid(at(x0, y0), at(x1, y0), at(x0, y1), textureSize);
    // Corners: top-left, top-right, bottom-right, top-left, bottom-right, bottom-left.
    const std::size_t onGrid[6] = {0, 1, 3, 0, 3, 2};
    const auto corners = LinearPath::Corners(x0, y0, x1, y1);
    for (std::size_t k = 0; k < corners.size(); ++k)
        into.append(sf::Vertex(corners[k], colour, grid[onGrid[k]]));
}
} // namespace

void SparseSprite::Build(const sf::Texture& texture, unsigned int tile, unsigned int marginX,
                         unsigned int marginY)
{
    const sf::Vector2u size = texture.getSize();
    if (size.x == 0 || size.y == 0)
    {
        Build(AlphaMask(), tile, marginX, marginY);
        return;
    }
    Build(AlphaMask(texture.copyToImage()), tile, marginX, marginY);
}

TileLayout TileLayout::FromMask(const AlphaMask& mask, unsigned int tile, unsigned int marginX,
                                unsigned int marginY)
{
    TileLayout layout = FromKept(sf::Vector2u(mask.Width(), mask.Height()), tile,
                                 [&](const sf::IntRect& r)
                                 {
                                     const unsigned int x0 = static_cast<unsigned int>(r.left),
                                                        y0 = static_cast<unsigned int>(r.top);
                                     return mask.AnyIn(x0 > marginX ? x0 - marginX : 0,
                                                       y0 > marginY ? y0 - marginY : 0,
                                                       x0 + static_cast<unsigned int>(r.width) + marginX,
                                                       y0 + static_cast<unsigned int>(r.height) + marginY);
                                 });
    layout.opaque = !layout.tiles.empty() && mask.Opaque();
    return layout;
}

TileLayout TileLayout::FromKept(sf::Vector2u size, unsigned int tile,
                                const std::function<bool(const sf::IntRect&)>& kept)
{
    TileLayout layout;
    const unsigned int w = size.x, h = size.y;
    layout.size = size;
    if (w == 0 || h == 0 || tile == 0)
        return layout;

    using Run = std::pair<unsigned int, unsigned int>; // first and one-past-last texel column
    std::vector<Run> open;                             // the runs of the rectangles still growing
    std::vector<std::vector<std::size_t>> openTiles;   // the tiles each open run has taken in
    unsigned int openTop = 0;
    const auto close = [&](unsigned int bottom)
    {
        for (std::size_t i = 0; i < open.size(); ++i)
        {
            for (std::size_t t : openTiles[i])
                layout.rectOfTile[t] = layout.rects.size();
            layout.rects.emplace_back(static_cast<int>(open[i].first), static_cast<int>(openTop),
                                      static_cast<int>(open[i].second - open[i].first),
                                      static_cast<int>(bottom - openTop));
        }
        open.clear();
        openTiles.clear();
    };
    std::vector<Run> row;
    std::vector<std::vector<std::size_t>> rowTiles;
    for (unsigned int ty = 0; ty < h; ty += tile)
    {
        row.clear();
        rowTiles.clear();
        const unsigned int y1 = std::min(ty + tile, h);
        for (unsigned int tx = 0; tx < w; tx += tile)
        {
            ++layout.total;
            const unsigned int x1 = std::min(tx + tile, w);
            if (!kept(sf::IntRect(static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(x1 - tx),
                                  static_cast<int>(y1 - ty))))
                continue;
            layout.tiles.emplace_back(static_cast<int>(tx), static_cast<int>(ty), static_cast<int>(x1 - tx),
                                      static_cast<int>(y1 - ty));
            layout.rectOfTile.push_back(0);
            if (!row.empty() && row.back().second == tx)
                row.back().second = x1;
            else
            {
                row.emplace_back(tx, x1);
                rowTiles.emplace_back();
            }
            rowTiles.back().push_back(layout.tiles.size() - 1);
        }
        if (row != open)
        {
            close(ty);
            open = row;
            openTiles = rowTiles;
            openTop = ty;
        }
        else
            for (std::size_t i = 0; i < open.size(); ++i)
                openTiles[i].insert(openTiles[i].end(), rowTiles[i].begin(), rowTiles[i].end());
    }
    close(h);
    return layout;
}

TileLayout TileLayout::Enclosing(unsigned int margin) const
{
    TileLayout enclosing = *this;
    if (rects.empty())
        return enclosing;
    int left = rects.front().left, top = rects.front().top;
    int right = left + rects.front().width, bottom = top + rects.front().height;
    for (const sf::IntRect& r : rects)
    {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.left + r.width);
        bottom = std::max(bottom, r.top + r.height);
    }
    const int wide = static_cast<int>(margin);
    left = std::max(0, left - wide);
    top = std::max(0, top - wide);
    right = std::min(static_cast<int>(size.x), right + wide);
    bottom = std::min(static_cast<int>(size.y), bottom + wide);
    enclosing.rects = {sf::IntRect(left, top, right - left, bottom - top)};
    std::fill(enclosing.rectOfTile.begin(), enclosing.rectOfTile.end(), 0);
    return enclosing;
}

void SparseSprite::Build(const AlphaMask& mask, unsigned int tile, unsigned int marginX, unsigned int marginY)
{
    // Without tiles to cut (tile size 0) nothing is built and the sprite is drawn whole; an
    // empty mask gives an empty layout, which builds nothing either.
    Build(tile > 0 ? TileLayout::FromMask(mask, tile, marginX, marginY) : TileLayout());
}

void SparseSprite::Build(const TileLayout& layout, const std::vector<sf::Vector2i>& shifts)
{
    mVertices.clear();
    mMerged.clear();
    mSealed.clear();
    mSealedState = SealedState::Unknown;
    mBuilt = false;
    if (layout.size.x == 0 || layout.size.y == 0 || (!shifts.empty() && shifts.size() != layout.rects.size()))
        return;
    mOpaque = layout.opaque;
    mOneShift =
        std::all_of(shifts.begin(), shifts.end(), [&](const sf::Vector2i& s) { return s == shifts.front(); });
    mShift = shifts.empty() ? sf::Vector2f() : sf::Vector2f(shifts.front());
    mPictureSize = layout.size;

    // The kept tiles, and the same area as fewer, larger rectangles. A software renderer pays
    // for every triangle's edges in each of its bins, so a few large quads cost much less than
    // many small ones. Rectangles meet other rectangles' edges midway (a corner of one on the
    // side of another); on a turned picture single pixels along such seams came out blended
    // twice or not at all (the menu backdrop's turning layers showed it), while on a picture
    // that is only moved and scaled every seam is exact. So only such a picture is drawn from
    // the rectangles as they are (see Draw). A turned one is drawn from the same rectangles
    // with every such corner of a neighbour made a corner of theirs too (BuildSealed, the first
    // time the picture is drawn turned; most never are): then every seam runs between the same
    // two points on both sides, as between tiles.
    const auto quad = [this](sf::VertexArray& into, const sf::IntRect& r, sf::Vector2i shift)
    {
        const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
        const float rt = static_cast<float>(r.left + r.width), b = static_cast<float>(r.top + r.height);
        const sf::Vector2f s(static_cast<float>(shift.x), static_cast<float>(shift.y));
        for (const sf::Vector2f& c : LinearPath::Corners(l, t, rt, b))
            into.append(sf::Vertex(c, mColour, c + s));
    };
    const auto shiftOf = [&](std::size_t rect) { return shifts.empty() ? sf::Vector2i() : shifts[rect]; };
    for (std::size_t i = 0; i < layout.tiles.size(); ++i)
        quad(mVertices, layout.tiles[i], shiftOf(layout.rectOfTile[i]));
    for (std::size_t i = 0; i < layout.rects.size(); ++i)
        quad(mMerged, layout.rects[i], shiftOf(i));
    mCoverage =
        layout.total ? static_cast<float>(layout.tiles.size()) / static_cast<float>(layout.total) : 1.f;
    mBuilt = true;
}

void SparseSprite::BuildSealed()
{
    mSealed.clear();
    mSealedState = SealedState::Unavailable;
    // The merged rectangles, six corners each (top-left first, bottom-right third, see Corners),
    // with where their texels sit in the texture.
    struct Rect
    {
        float left, top, right, bottom;
        sf::Vector2f shift;
    };
    std::vector<Rect> rects;
    for (std::size_t i = 0; i + 6 <= mMerged.getVertexCount(); i += 6)
    {
        const sf::Vector2f lt = mMerged[i].position, rb = mMerged[i + 2].position;
        rects.push_back({lt.x, lt.y, rb.x, rb.y, mMerged[i].texCoords - lt});
    }
    // The corners of the other rectangles that lie inside one of a rectangle's sides, by side.
    // Rectangles are cut from rows of tiles, so they only meet along their tops and bottoms; a
    // corner inside a left or right side (a layout made some other way) leaves the tiles to
    // draw the turned picture. All of them lie on whole texels, so they compare exactly.
    std::vector<std::vector<float>> topCuts(rects.size()), bottomCuts(rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        const Rect& r = rects[i];
        for (std::size_t j = 0; j < rects.size(); ++j)
        {
            if (j == i)
                continue;
            const Rect& o = rects[j];
            for (const sf::Vector2f c : {sf::Vector2f(o.left, o.top), sf::Vector2f(o.right, o.top),
                                         sf::Vector2f(o.left, o.bottom), sf::Vector2f(o.right, o.bottom)})
            {
                const bool withinX = c.x > r.left && c.x < r.right;
                const bool withinY = c.y > r.top && c.y < r.bottom;
                if (withinY && (c.x == r.left || c.x == r.right))
                    return;
                if (withinX && c.y == r.top)
                    topCuts[i].push_back(c.x);
                else if (withinX && c.y == r.bottom)
                    bottomCuts[i].push_back(c.x);
            }
        }
    }
    for (std::size_t i = 0; i < rects.size(); ++i)
    {
        const Rect& r = rects[i];
        const auto point = [&](float x, float y)
        {
            const sf::Vector2f at(x, y);
            mSealed.append(sf::Vertex(at, mColour, at + r.shift));
        };
        if (topCuts[i].empty() && bottomCuts[i].empty())
        {
            for (const sf::Vector2f& c : LinearPath::Corners(r.left, r.top, r.right, r.bottom))
                point(c.x, c.y);
            continue;
        }
        // The points along the top and along the bottom, left to right, zipped into triangles
        // that each take one step along one side: every piece of a side is one triangle's edge.
        const auto chain = [&](std::vector<float>& cuts)
        {
            cuts.push_back(r.left);
            cuts.push_back(r.right);
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
            return cuts;
        };
        const std::vector<float> upper = chain(topCuts[i]), lower = chain(bottomCuts[i]);
        std::size_t u = 0, l = 0;
        while (u + 1 < upper.size() || l + 1 < lower.size())
        {
            point(upper[u], r.top);
            point(lower[l], r.bottom);
            if (l + 1 == lower.size() || (u + 1 < upper.size() && upper[u + 1] <= lower[l + 1]))
                point(upper[++u], r.top);
            else
                point(lower[++l], r.bottom);
        }
    }
    mSealedState = SealedState::Built;
}

bool SparseSprite::CoversTarget(const sf::Sprite& sprite, sf::Vector2u size) const
{
    if (!mBuilt || !mOpaque || sprite.getColor().a != 255 || size.x == 0 || size.y == 0)
        return false;
    // The picture is a convex quad: it covers the target when the centres of the target's
    // corner pixels lie inside it, with a pixel to spare for rounding at its edges.
    const sf::FloatRect inside(1.f, 1.f, static_cast<float>(sprite.getTextureRect().width) - 2.f,
                               static_cast<float>(sprite.getTextureRect().height) - 2.f);
    const sf::Transform& local = sprite.getInverseTransform();
    const float right = static_cast<float>(size.x) - 0.5f, bottom = static_cast<float>(size.y) - 0.5f;
    for (const sf::Vector2f& corner : {sf::Vector2f(0.5f, 0.5f), sf::Vector2f(right, 0.5f),
                                       sf::Vector2f(0.5f, bottom), sf::Vector2f(right, bottom)})
        if (!inside.contains(local.transformPoint(corner)))
            return false;
    return true;
}

void SparseSprite::DrawCovering(sf::RenderTarget& target, const sf::Sprite& sprite) const
{
    if (!sprite.getTexture())
        return;
    // The mapping from the target to the texture is affine, so the texture coordinates the
    // renderer interpolates between the corners are the sprite's own at every pixel; all of
    // them lie a texel inside the picture (CoversTarget), where the sprite's edges play no part.
    const sf::Vector2f size(target.getSize());
    const sf::Transform& local = sprite.getInverseTransform();
    const sf::IntRect rect = sprite.getTextureRect();
    const sf::Vector2f origin(static_cast<float>(rect.left), static_cast<float>(rect.top));
    sf::VertexArray quad(sf::Triangles, 6);
    const auto corners = LinearPath::Corners(0.f, 0.f, size.x, size.y);
    for (size_t i = 0; i < corners.size(); ++i)
        quad[i] = sf::Vertex(corners[i], sprite.getColor(), origin + local.transformPoint(corners[i]));
    sf::RenderStates states(sf::BlendNone);
    states.texture = sprite.getTexture();
    const bool aligned = TexelAligned(sprite.getTransform());
    if (!aligned && LinearPath::Enabled() && PlainTexture::ModulatedNormalized())
    {
        // Turned, it reads its texture along a slant: with coordinates on the grid the renderer
        // still takes the two triangles for a rectangle (see LinearPath::OnTexelGrid).
        const auto at = [&](float x, float y) { return origin + local.transformPoint(x, y); };
        quad.clear();
        AppendSlanted(quad, 0.f, 0.f, size.x, size.y, sprite.getColor(), at, states.texture->getSize());
        states.shader = PlainTexture::ModulatedNormalized();
        OpaqueDraw::Draw(target, quad, states);
        return;
    }
    DrawSharpIf(aligned, target, quad, states.texture, states, sprite.getColor());
}

bool SparseSprite::TexelAligned(const sf::Transform& transform)
{
    // A pure whole-pixel shift: every pixel centre lands on a texel centre.
    const float* m = transform.getMatrix();
    const auto whole = [](float v) { return v == std::floor(v); };
    return m[0] == 1.f && m[5] == 1.f && m[1] == 0.f && m[4] == 0.f && whole(m[12]) && whole(m[13]);
}

void SparseSprite::DrawSharpWhenAligned(sf::RenderTarget& target, const sf::Drawable& drawable,
                                        const sf::Texture* texture, sf::RenderStates states,
                                        const sf::Color& colour)
{
    DrawSharpIf(TexelAligned(states.transform), target, drawable, texture, states, colour);
}

void SparseSprite::DrawWhole(sf::RenderTarget& target, const sf::Sprite& sprite, sf::RenderStates states)
{
    // The sprite applies its own transform when drawn; the alignment is that of both together.
    states.transform *= sprite.getTransform();
    const bool aligned = TexelAligned(states.transform);
    // Drawn as its rectangle's two triangles, which a software renderer's fast path takes.
    states.texture = sprite.getTexture();
    if (!states.texture)
        return;
    DrawSharpIf(aligned, target, LinearPath::Quad(sprite), states.texture, states, sprite.getColor());
}

void SparseSprite::DrawSharpIf(bool aligned, sf::RenderTarget& target, const sf::Drawable& drawable,
                               const sf::Texture* texture, sf::RenderStates states, const sf::Color& colour)
{
    // Linear filtering at texel centres returns the texels themselves, but a software
    // renderer still reads and weighs four of them per pixel; nearest filtering reads one
    // for the same picture. The texture belongs to the asset manager and is not const there;
    // it is smooth again before anyone else draws with it.
    auto* sharp = const_cast<sf::Texture*>(texture);
    const bool swap = sharp && sharp->isSmooth() && !states.shader && aligned;
    if (swap)
        sharp->setSmooth(false);
    PlainTexture::Apply(states, texture, colour, aligned);
    OpaqueDraw::Draw(target, drawable, states);
    if (swap)
        sharp->setSmooth(true);
}

sf::BlendMode SparseSprite::ForPremultiplied(const sf::BlendMode& blend)
{
    // The texels already carry the product with their alpha; the alpha channel itself is the
    // same either way.
    sf::BlendMode premultiplied = blend;
    if (premultiplied.colorSrcFactor == sf::BlendMode::SrcAlpha)
        premultiplied.colorSrcFactor = sf::BlendMode::One;
    return premultiplied;
}

sf::Color SparseSprite::Premultiplied(const sf::Color& colour)
{
    sf::Uint8 rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    Premultiply(rgba, 1);
    return sf::Color(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void SparseSprite::Premultiply(sf::Uint8* rgba, std::size_t texels)
{
    for (std::size_t i = 0; i < texels; ++i, rgba += 4)
    {
        const unsigned int a = rgba[3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            rgba[c] = static_cast<sf::Uint8>((rgba[c] * a + 127) / 255);
    }
}

sf::Image SparseSprite::Premultiplied(const sf::Image& picture)
{
    const sf::Vector2u size = picture.getSize();
    sf::Image premultiplied;
    if (!picture.getPixelsPtr())
        return premultiplied;
    std::vector<sf::Uint8> pixels(picture.getPixelsPtr(),
                                  picture.getPixelsPtr() + static_cast<std::size_t>(size.x) * size.y * 4);
    Premultiply(pixels.data(), pixels.size() / 4);
    premultiplied.create(size.x, size.y, pixels.data());
    return premultiplied;
}

sf::Vector2f SparseSprite::OnWholePixels(const sf::Vector2f& at)
{
    return sf::Vector2f(std::round(at.x), std::round(at.y));
}

void SparseSprite::DrawTiles(sf::RenderTarget& target, const sf::Sprite& sprite, unsigned int cell,
                             const std::function<bool(const sf::IntRect&)>& wanted, sf::RenderStates states)
{
    if (!mBuilt)
        return;
    // Six corners a tile, its top-left first and its bottom-right third (see Build); a texel's
    // place in the texture is its place in the picture moved by the tile's shift.
    const sf::Color colour = mPremultiplied ? Premultiplied(sprite.getColor()) : sprite.getColor();
    if (mPremultiplied && !states.shader)
        states.blendMode = ForPremultiplied(states.blendMode);
    mPicked.clear();
    // On a picture that is only moved and scaled, a square that goes on from the one picked
    // before it along its row (the same rows, the same shift into the texture) widens that one:
    // the same pixels, read from the same texels, in one rectangle for the renderer to set up
    // instead of several. Turned, rows of different lengths would meet midway along each
    // other's edges, where single pixels come out drawn twice or not at all (see Build).
    states.transform *= sprite.getTransform();
    const bool join = Upright(states.transform);
    mPickedRects.clear();
    for (std::size_t i = 0; i + 6 <= mVertices.getVertexCount(); i += 6)
    {
        const sf::Vector2f lt = mVertices[i].position, rb = mVertices[i + 2].position;
        const sf::Vector2f shift = mVertices[i].texCoords - lt;
        const float step = cell > 0 ? static_cast<float>(cell) : std::max(rb.x - lt.x, rb.y - lt.y);
        for (float y = lt.y; y < rb.y; y += step)
            for (float x = lt.x; x < rb.x; x += step)
            {
                const float r = std::min(x + step, rb.x), b = std::min(y + step, rb.y);
                if (!wanted(sf::IntRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(r - x),
                                        static_cast<int>(b - y))))
                    continue;
                if (join && !mPickedRects.empty())
                {
                    sf::FloatRect& last = mPickedRects.back().first;
                    if (last.top == y && last.top + last.height == b && last.left + last.width == x &&
                        mPickedRects.back().second == shift)
                    {
                        last.width = r - last.left;
                        continue;
                    }
                }
                mPickedRects.emplace_back(sf::FloatRect(x, y, r - x, b - y), shift);
            }
    }
    for (const auto& [rect, shift] : mPickedRects)
        for (const sf::Vector2f& c :
             LinearPath::Corners(rect.left, rect.top, rect.left + rect.width, rect.top + rect.height))
            mPicked.append(sf::Vertex(c, colour, c + shift));
    if (mPicked.getVertexCount() == 0)
        return;
    states.texture = sprite.getTexture();
    DrawSharpWhenAligned(target, mPicked, states.texture, states, colour);
}

bool SparseSprite::DrawTurnedInCells(sf::RenderTarget& target, const sf::Sprite& sprite,
                                     sf::RenderStates states, unsigned int cell)
{
    const sf::Texture* texture = sprite.getTexture();
    if (!mBuilt || !mOneShift || cell == 0 || !texture || states.shader || !LinearPath::Enabled() ||
        !PlainTexture::ModulatedNormalized())
        return false;
    states.transform *= sprite.getTransform();
    if (Upright(states.transform))
        return false;
    if (!OpaqueDraw::ShowsOwnPixels(target))
        return false;
    const sf::Vector2f targetSize(target.getSize());
    const sf::IntRect area = OpaqueDraw::DrawnArea(target);
    if (area.width <= 0 || area.height <= 0)
        return true;
    const int step = static_cast<int>(cell);
    const int col0 = area.left / step, row0 = area.top / step;
    const int cols = (area.left + area.width - 1) / step - col0 + 1;
    const int rows = (area.top + area.height - 1) / step - row0 + 1;
    mCells.assign(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), false);
    const auto cellAt = [&](int row, int col) {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col);
    };
    // Each kept tile marks the squares its turned corners' bounding box reaches: every pixel
    // centre inside the turned tile lies in one of them.
    for (std::size_t i = 0; i + 6 <= mVertices.getVertexCount(); i += 6)
    {
        const sf::FloatRect box = states.transform.transformRect(
            sf::FloatRect(mVertices[i].position, mVertices[i + 2].position - mVertices[i].position));
        const int left = std::max(area.left, static_cast<int>(std::floor(box.left)));
        const int top = std::max(area.top, static_cast<int>(std::floor(box.top)));
        const int right =
            std::min(area.left + area.width - 1, static_cast<int>(std::floor(box.left + box.width)));
        const int bottom =
            std::min(area.top + area.height - 1, static_cast<int>(std::floor(box.top + box.height)));
        for (int r = top / step; r <= bottom / step && right >= left; ++r)
            for (int c = left / step; c <= right / step; ++c)
                mCells[cellAt(r - row0, c - col0)] = true;
    }
    const sf::Color colour = mPremultiplied ? Premultiplied(sprite.getColor()) : sprite.getColor();
    if (mPremultiplied)
        states.blendMode = ForPremultiplied(states.blendMode);
    const sf::Transform back = states.transform.getInverse();
    // Where a pixel of the target lies in the picture, and where that is in the texture.
    const sf::IntRect rect = sprite.getTextureRect();
    const sf::Vector2f origin(static_cast<float>(rect.left), static_cast<float>(rect.top));
    const auto inPicture = [&](float x, float y) { return origin + back.transformPoint(x, y); };
    const auto at = [&](float x, float y) { return inPicture(x, y) + mShift; };
    const sf::Vector2f picture(mPictureSize), size(texture->getSize());
    const auto inside = [&](float x, float y)
    {
        const sf::Vector2f p = inPicture(x, y), t = p + mShift;
        return p.x >= 0.f && p.y >= 0.f && p.x <= picture.x && p.y <= picture.y && t.x >= 0.f && t.y >= 0.f &&
               t.x <= size.x && t.y <= size.y;
    };
    mPicked.clear();
    // Whole squares, cut only at the target's edges (a corner past them would take the draw
    // off the fast path), not at the scissor's: the scissor cuts pixels, not the squares' reads,
    // so a band of a cache gets exactly the pixels a draw of the whole target gives.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols;)
        {
            if (!mCells[cellAt(r, c)])
            {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < cols && mCells[cellAt(r, end)])
                ++end;
            const float x0 = static_cast<float>((col0 + c) * step);
            const float x1 = std::min(targetSize.x, static_cast<float>((col0 + end) * step));
            const float y0 = static_cast<float>((row0 + r) * step);
            const float y1 = std::min(targetSize.y, static_cast<float>((row0 + r + 1) * step));
            if (!inside(x0, y0) || !inside(x1, y0) || !inside(x0, y1) || !inside(x1, y1))
                return false;
            AppendSlanted(mPicked, x0, y0, x1, y1, colour, at, texture->getSize());
            c = end;
        }
    if (mPicked.getVertexCount() == 0)
        return true;
    states.transform = sf::Transform::Identity;
    states.texture = texture;
    states.shader = PlainTexture::ModulatedNormalized();
    OpaqueDraw::Draw(target, mPicked, states);
    return true;
}

void SparseSprite::Draw(sf::RenderTarget& target, const sf::Sprite& sprite, sf::RenderStates states)
{
    if (!mBuilt)
    {
        DrawWhole(target, sprite, states);
        return;
    }
    const sf::Color colour = mPremultiplied ? Premultiplied(sprite.getColor()) : sprite.getColor();
    if (colour != mColour)
    {
        mColour = colour;
        for (sf::VertexArray* vertices : {&mVertices, &mMerged, &mSealed})
            for (size_t i = 0; i < vertices->getVertexCount(); ++i)
                (*vertices)[i].color = colour;
    }
    if (mOpaque && colour.a == 255 && !states.shader && states.blendMode == sf::BlendAlpha)
        states.blendMode = sf::BlendNone;
    else if (mPremultiplied && !states.shader)
        states.blendMode = ForPremultiplied(states.blendMode);
    states.transform *= sprite.getTransform();
    states.texture = sprite.getTexture();
    const bool upright = Upright(states.transform);
    if (!upright && mSealedState == SealedState::Unknown)
        BuildSealed();
    const sf::VertexArray& turned = mSealedState == SealedState::Built ? mSealed : mVertices;
    DrawSharpWhenAligned(target, upright ? mMerged : turned, states.texture, states, colour);
}

} // namespace KV
