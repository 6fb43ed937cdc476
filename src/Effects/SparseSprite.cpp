#include "Effects/SparseSprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace KV
{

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

void SparseSprite::Build(const AlphaMask& mask, unsigned int tile, unsigned int marginX, unsigned int marginY)
{
    mVertices.clear();
    mBuilt = false;
    const unsigned int w = mask.Width(), h = mask.Height();
    if (mask.Empty() || tile == 0)
        return;
    mOpaque = mask.Opaque();

    size_t kept = 0, total = 0;
    for (unsigned int ty = 0; ty < h; ty += tile)
        for (unsigned int tx = 0; tx < w; tx += tile)
        {
            ++total;
            const unsigned int x1 = std::min(tx + tile, w), y1 = std::min(ty + tile, h);
            if (!mask.AnyIn(tx > marginX ? tx - marginX : 0, ty > marginY ? ty - marginY : 0, x1 + marginX,
                            y1 + marginY))
                continue;
            ++kept;
            const float l = static_cast<float>(tx), t = static_cast<float>(ty);
            const float r = static_cast<float>(x1), b = static_cast<float>(y1);
            const sf::Vector2f corners[6] = {{l, t}, {r, t}, {r, b}, {l, t}, {r, b}, {l, b}};
            for (const sf::Vector2f& c : corners)
                mVertices.append(sf::Vertex(c, mColour, c));
        }
    mCoverage = total ? static_cast<float>(kept) / static_cast<float>(total) : 1.f;
    mBuilt = true;
}

bool SparseSprite::TexelAligned(const sf::Transform& transform)
{
    // A pure whole-pixel shift: every pixel centre lands on a texel centre.
    const float* m = transform.getMatrix();
    const auto whole = [](float v) { return v == std::floor(v); };
    return m[0] == 1.f && m[5] == 1.f && m[1] == 0.f && m[4] == 0.f && whole(m[12]) && whole(m[13]);
}

void SparseSprite::DrawSharpWhenAligned(sf::RenderTarget& target, const sf::Drawable& drawable,
                                        const sf::Texture* texture, sf::RenderStates states)
{
    // Linear filtering at texel centres returns the texels themselves, but a software
    // renderer still reads and weighs four of them per pixel; nearest filtering reads one
    // for the same picture. The texture belongs to the asset manager and is not const there;
    // it is smooth again before anyone else draws with it.
    auto* sharp = const_cast<sf::Texture*>(texture);
    const bool swap = sharp && sharp->isSmooth() && !states.shader && TexelAligned(states.transform);
    if (swap)
        sharp->setSmooth(false);
    target.draw(drawable, states);
    if (swap)
        sharp->setSmooth(true);
}

void SparseSprite::Draw(sf::RenderTarget& target, const sf::Sprite& sprite, sf::RenderStates states)
{
    if (!mBuilt)
    {
        target.draw(sprite, states);
        return;
    }
    const sf::Color colour = sprite.getColor();
    if (colour != mColour)
    {
        mColour = colour;
        for (size_t i = 0; i < mVertices.getVertexCount(); ++i)
            mVertices[i].color = colour;
    }
    if (mOpaque && colour.a == 255 && !states.shader && states.blendMode == sf::BlendAlpha)
        states.blendMode = sf::BlendNone;
    states.transform *= sprite.getTransform();
    states.texture = sprite.getTexture();
    DrawSharpWhenAligned(target, mVertices, states.texture, states);
}

} // namespace KV
