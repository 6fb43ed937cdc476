#include "Effects/SpriteBatch.h"

#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"
#include "Effects/SparseSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KV
{

namespace
{
bool Adds(const sf::BlendMode& blend)
{
    return blend == sf::BlendAdd;
}

sf::FloatRect Union(const sf::FloatRect& a, const sf::FloatRect& b)
{
    const float left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const float right = std::max(a.left + a.width, b.left + b.width);
    const float bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}
} // namespace

void SpriteBatch::Add(const sf::Sprite& sprite, const sf::Transform& transform, const sf::BlendMode& blend,
                      float key)
{
    // The same corners, texture coordinates and colour as the sprite's own four vertices.
    const sf::IntRect rect = sprite.getTextureRect();
    const float w = static_cast<float>(std::abs(rect.width)), h = static_cast<float>(std::abs(rect.height));
    const float u0 = static_cast<float>(rect.left), v0 = static_cast<float>(rect.top);
    const float u1 = u0 + static_cast<float>(rect.width), v1 = v0 + static_cast<float>(rect.height);
    const sf::Color colour = sprite.getColor();
    const bool upright = rect.width > 0 && rect.height > 0;
    Item item{sprite.getTexture(),
              blend,
              key,
              transform.transformRect(sf::FloatRect(0.f, 0.f, w, h)),
              {},
              {},
              upright && SparseSprite::TexelAligned(transform),
              false};
    item.corners[0] = sf::Vertex(transform.transformPoint(0.f, 0.f), colour, {u0, v0});
    item.corners[1] = sf::Vertex(transform.transformPoint(0.f, h), colour, {u0, v1});
    item.corners[2] = sf::Vertex(transform.transformPoint(w, 0.f), colour, {u1, v0});
    item.corners[3] = sf::Vertex(transform.transformPoint(w, h), colour, {u1, v1});
    for (int k = 0; k < 4; ++k)
        item.litAt[k] = item.corners[k].position;
    mItems.push_back(item);
}

void SpriteBatch::AddBoxed(const sf::Sprite& sprite, const sf::Transform& transform,
                           const sf::BlendMode& blend, float key, float reach)
{
    const sf::IntRect rect = sprite.getTextureRect();
    const float w = static_cast<float>(std::abs(rect.width)), h = static_cast<float>(std::abs(rect.height));
    if (w <= 0.f || h <= 0.f)
        return;
    const float u0 = static_cast<float>(rect.left), v0 = static_cast<float>(rect.top);
    const float du = static_cast<float>(rect.width) / w, dv = static_cast<float>(rect.height) / h;
    const sf::Color colour = sprite.getColor();
    const sf::FloatRect whole = transform.transformRect(sf::FloatRect(0.f, 0.f, w, h));
    sf::FloatRect box = whole;
    if (reach > 0.f)
    {
        // The circle goes to an ellipse; the rectangle around that reaches as far along each
        // axis as the transform's row for it is long.
        const float* m = transform.getMatrix();
        const sf::Vector2f middle = transform.transformPoint(w / 2.f, h / 2.f);
        const float across = reach * std::hypot(m[0], m[4]), down = reach * std::hypot(m[1], m[5]);
        const sf::FloatRect around(middle.x - across, middle.y - down, 2.f * across, 2.f * down);
        // A sprite shrunk to nothing keeps its whole (empty) rectangle: it is queued either way, so that
        // the caller's ScaleLastAlpha dims this sprite and not the one before it.
        if (!whole.intersects(around, box))
            box = whole;
    }
    const sf::Transform back = transform.getInverse();
    Item item{sprite.getTexture(), blend, key, box, {}, {}, false, true};
    item.litAt[0] = {whole.left, whole.top};
    item.litAt[1] = {whole.left, whole.top + whole.height};
    item.litAt[2] = {whole.left + whole.width, whole.top};
    item.litAt[3] = {whole.left + whole.width, whole.top + whole.height};
    // The corners in the order Add gives an upright sprite's: left-top, left-bottom, right-top,
    // right-bottom. The mapping is affine, so the texture coordinates the renderer interpolates
    // between them are the sprite's own at every pixel.
    const sf::Vector2f corners[4] = {{box.left, box.top},
                                     {box.left, box.top + box.height},
                                     {box.left + box.width, box.top},
                                     {box.left + box.width, box.top + box.height}};
    for (int k = 0; k < 4; ++k)
    {
        const sf::Vector2f local = back.transformPoint(corners[k]);
        item.corners[k] = sf::Vertex(corners[k], colour, {u0 + local.x * du, v0 + local.y * dv});
    }
    mItems.push_back(item);
}

bool SpriteBatch::ClearAtEdges(const sf::Texture& texture)
{
    const sf::Vector2u size = texture.getSize();
    if (size.x == 0 || size.y == 0)
        return false;
    const sf::Image image = texture.copyToImage();
    const sf::Uint8* px = image.getPixelsPtr();
    const auto alpha = [&](unsigned int x, unsigned int y)
    { return px[(static_cast<std::size_t>(y) * size.x + x) * 4 + 3]; };
    for (unsigned int x = 0; x < size.x; ++x)
        if (alpha(x, 0) != 0 || alpha(x, size.y - 1) != 0)
            return false;
    for (unsigned int y = 0; y < size.y; ++y)
        if (alpha(0, y) != 0 || alpha(size.x - 1, y) != 0)
            return false;
    return true;
}

float SpriteBatch::Reach(const sf::Image& picture)
{
    const sf::Vector2u size = picture.getSize();
    const sf::Uint8* px = picture.getPixelsPtr();
    const float midX = size.x / 2.f, midY = size.y / 2.f;
    float farthest = -1.f;
    for (unsigned int y = 0; y < size.y; ++y)
        for (unsigned int x = 0; x < size.x; ++x)
            if (px[(static_cast<std::size_t>(y) * size.x + x) * 4 + 3] != 0)
                farthest = std::max(farthest, std::hypot(x + 0.5f - midX, y + 0.5f - midY));
    return farthest < 0.f ? 0.f : farthest + 1.5f;
}

void SpriteBatch::ScaleLastAlpha(const std::function<float(const sf::Vector2f&)>& share)
{
    if (mItems.empty())
        return;
    Item& item = mItems.back();
    for (int k = 0; k < 4; ++k)
    {
        sf::Vertex& corner = item.corners[k];
        const float scaled =
            static_cast<float>(corner.color.a) * std::min(1.f, std::max(0.f, share(item.litAt[k])));
        corner.color.a = static_cast<sf::Uint8>(std::lround(scaled));
    }
}

void SpriteBatch::ScaleLastAlphaEvenly(const std::function<float(const sf::Vector2f&)>& share)
{
    if (mItems.empty())
        return;
    float sum = 0.f;
    for (const sf::Vector2f& at : mItems.back().litAt)
        sum += std::min(1.f, std::max(0.f, share(at)));
    ScaleLastAlpha([mean = sum / 4.f](const sf::Vector2f&) { return mean; });
}

bool SpriteBatch::Blocks(const Run& run, const Item& item) const
{
    // Sprites whose rectangles only touch cover no pixel in common.
    if (!run.bounds.intersects(item.bounds))
        return false;
    if (run.onlyAdds && Adds(item.blend))
        return false;
    for (std::size_t i : run.items)
    {
        const Item& other = mItems[i];
        if (other.bounds.intersects(item.bounds) && !(Adds(other.blend) && Adds(item.blend)))
            return true;
    }
    return false;
}

void SpriteBatch::Draw(sf::RenderTarget& target, sf::RenderStates states,
                       const std::function<void(float key, sf::RenderStates& states)>& prepare)
{
    mRuns.clear();
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const Item& item = mItems[i];
        // The latest run this sprite could join, if nothing queued after that run's start is
        // in its way.
        std::size_t join = mRuns.size();
        for (std::size_t r = mRuns.size(); r-- > 0;)
        {
            const Run& run = mRuns[r];
            if (run.texture == item.texture && run.blend == item.blend && run.key == item.key)
            {
                join = r;
                break;
            }
            if (Blocks(run, item))
                break;
        }
        if (join == mRuns.size())
            mRuns.push_back({item.texture,
                             item.blend,
                             item.key,
                             item.bounds,
                             Adds(item.blend),
                             item.onTexelCentres,
                             item.boxed,
                             {}});
        Run& run = mRuns[join];
        run.bounds = Union(run.bounds, item.bounds);
        run.onlyAdds = run.onlyAdds && Adds(item.blend);
        run.onTexelCentres = run.onTexelCentres && item.onTexelCentres;
        run.boxed = run.boxed && item.boxed;
        run.items.push_back(i);
    }

    mDraws = 0;
    for (const Run& run : mRuns)
    {
        sf::RenderStates drawn = states;
        drawn.blendMode = run.blend;
        drawn.texture = run.texture;
        // The items' own colours are multiplied in by a shader a software renderer's fast path
        // for rectangles can run (a shader `prepare` sets takes its place).
        PlainTexture::ApplyModulated(drawn, run.texture, run.onTexelCentres);
        if (prepare)
            prepare(run.key, drawn);
        // Mesa takes two triangles for a rectangle only when every attribute steps by exactly
        // the same amount along both its sides. A turned sprite's box reads its texture along a
        // slant, and its texture coordinates, divided by the texture's size on the way, miss
        // that by a rounding: every box went as two triangles, and took the tiles of the frame
        // it touched (the backdrop's copy under it included) off the fast path. Handed over
        // already divided, on a grid (LinearPath::OnTexelGrid), they hold it exactly; the
        // picture moves by under a thousandth of a texel.
        const sf::Shader* exact = nullptr;
        if (run.boxed && run.texture && !states.shader && drawn.shader == PlainTexture::Modulated())
            exact = PlainTexture::ModulatedNormalized();
        mVertices.clear();
        for (std::size_t i : run.items)
        {
            if (exact && AppendExactBox(mItems[i], run.texture->getSize()))
                continue;
            for (int k : {0, 1, 2, 2, 1, 3})
            {
                sf::Vertex v = mItems[i].corners[k];
                if (exact)
                    v.texCoords = {v.texCoords.x / static_cast<float>(run.texture->getSize().x),
                                   v.texCoords.y / static_cast<float>(run.texture->getSize().y)};
                mVertices.append(v);
            }
        }
        if (exact)
            drawn.shader = exact;
        // A shader `prepare` set (a block's brightness, say) runs the renderer's general way,
        // which reads a smoothed texture from four texels a pixel even where every pixel centre
        // falls on a texel centre and the four give that texel alone. Read without smoothing
        // there, it gives the same pixels from one texel. The texture is smooth again at once.
        auto* sharp = const_cast<sf::Texture*>(run.texture);
        const bool unsmoothed = LinearPath::Enabled() && run.onTexelCentres && sharp && sharp->isSmooth() &&
                                drawn.shader && drawn.shader != PlainTexture::Modulated() && !exact;
        if (unsmoothed)
            sharp->setSmooth(false);
        OpaqueDraw::Draw(target, mVertices, drawn);
        if (unsmoothed)
            sharp->setSmooth(true);
        ++mDraws;
    }
    mItems.clear();
}

bool SpriteBatch::AppendExactBox(const Item& item, const sf::Vector2u& textureSize)
{
    const sf::Vertex* c = item.corners;
    for (int k = 1; k < 4; ++k)
        if (c[k].color != c[0].color)
            return false;
    // Corners 0, 1, 2 are the left-top, left-bottom and right-top ones.
    const auto g = LinearPath::OnTexelGrid(c[0].texCoords, c[2].texCoords, c[1].texCoords, textureSize);
    const std::size_t onGrid[4] = {0, 2, 1, 3};
    for (int k : {0, 1, 2, 2, 1, 3})
    {
        sf::Vertex v = c[k];
        v.texCoords = g[onGrid[k]];
        mVertices.append(v);
    }
    return true;
}

} // namespace KV
