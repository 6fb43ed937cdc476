#include "Effects/BandedScreenPass.h"

#include "Effects/GlCalls.h"
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"

#include <algorithm>
#include <cmath>

namespace KV
{

bool BandedScreenPass::Apply(sf::RenderTarget& target, sf::Shader& shader, unsigned int reach)
{
    const float frameRows = static_cast<float>(target.getSize().y);
    return Run(target, reach,
               [&](const sf::Sprite& band)
               {
                   const float rows = static_cast<float>(band.getTexture()->getSize().y);
                   shader.setUniform("frameToBand", sf::Glsl::Vec2(1.f, frameRows / rows));
                   // As two triangles: a strip would keep the software renderer's fast path for
                   // rectangles (LinearPath) off every tile of the frame for the flash's duration.
                   LinearPath::DrawSprite(target, band, sf::RenderStates(&shader));
               });
}

bool BandedScreenPass::ApplyChannelShifts(sf::RenderTarget& target, const std::array<sf::Vector2f, 3>& shifts,
                                          unsigned int reach)
{
    // The entry points are asked of the context current at the first call: the target's.
    if (!target.setActive(true))
        return false;
    const GlCalls& gl = GlCalls::Get();
    if (!gl.colorMask)
        return false;
    // A nearest read at a pixel centre moved by s texels lands on the texel a whole shift of
    // floor(s + 0.5) gives (only a shift of exactly half a texel could land either way), so each
    // copy reads its texels on texel centres: a plain copy, no filtering, no product.
    std::array<sf::Vector2f, 3> whole;
    for (size_t k = 0; k < whole.size(); ++k)
        whole[k] = sf::Vector2f(std::floor(shifts[k].x + 0.5f), std::floor(shifts[k].y + 0.5f));
    const bool ran = Run(target, reach,
                         [&](const sf::Sprite& band)
                         {
                             for (size_t k = 0; k < whole.size(); ++k)
                             {
                                 sf::VertexArray quad = LinearPath::Quad(band);
                                 for (size_t v = 0; v < quad.getVertexCount(); ++v)
                                     quad[v].texCoords += whole[k];
                                 sf::RenderStates states(sf::BlendNone);
                                 states.transform = band.getTransform();
                                 states.texture = band.getTexture();
                                 PlainTexture::Apply(states, states.texture, sf::Color::White, true);
                                 // Each copy writes its own channel only; the frame's alpha stays.
                                 if (target.setActive(true))
                                     gl.colorMask(k == 0, k == 1, k == 2, false);
                                 OpaqueDraw::Draw(target, quad, states);
                             }
                             if (target.setActive(true))
                                 gl.colorMask(true, true, true, true);
                         });
    return ran;
}

bool BandedScreenPass::Run(sf::RenderTarget& target, unsigned int reach,
                           const std::function<void(const sf::Sprite&)>& draw)
{
    const sf::Vector2u size = target.getSize();
    if (size.x == 0 || size.y == 0)
        return false;
    // A band is copied once the band two above it has been redrawn: what it reads upwards
    // must lie within the band just above, so no band is shorter than the reach.
    const unsigned int rows = std::max(mBandRows, reach);
    const unsigned int textureRows = std::min(size.y, rows + 2 * reach);
    for (sf::Texture& band : mBands)
        if (band.getSize() != sf::Vector2u(size.x, textureRows))
        {
            if (!band.create(size.x, textureRows))
                return false;
            // Copies of a BGRA frame into BGRA storage, read on the software renderer's fast
            // path (the storage is set on the target's context: creating left none active).
            if (target.setActive(true))
                LinearPath::PrepareTexture(band);
        }
    if (!target.setActive(true))
        return false;
    const GlCalls& gl = GlCalls::Get();
    if (!gl.getInteger || !gl.bindTexture || !gl.copyTexSubImage)
        return false;

    struct Copied
    {
        unsigned int top, bottom, lowest; // the band's own rows, and the copy's last row + 1
        unsigned int offset;              // the texture row the copy starts at, counted as GL does
    };
    const unsigned int count = (size.y + rows - 1) / rows;
    std::array<Copied, 2> copied{};
    const auto copy = [&](unsigned int i)
    {
        Copied& c = copied[i % 2];
        c.top = i * rows;
        c.bottom = std::min(size.y, c.top + rows);
        const unsigned int first = c.top > reach ? c.top - reach : 0;
        c.lowest = std::min(size.y, c.bottom + reach);
        const unsigned int n = c.lowest - first;
        // GL counts rows from the frame's bottom. Reads past the frame's top row or bottom row
        // must clamp to it as they would in a copy of the whole frame: the copy that holds the
        // top row goes at the texture's top, any other at its bottom.
        c.offset = first == 0 ? textureRows - n : 0;
        int bound = 0;
        gl.getInteger(GlCalls::kTextureBinding2D, &bound);
        gl.bindTexture(GlCalls::kTexture2D, mBands[i % 2].getNativeHandle());
        gl.copyTexSubImage(GlCalls::kTexture2D, 0, 0, static_cast<int>(c.offset), 0,
                           static_cast<int>(size.y - c.lowest), static_cast<int>(size.x),
                           static_cast<int>(n));
        gl.bindTexture(GlCalls::kTexture2D, static_cast<unsigned int>(bound));
    };

    copy(0);
    for (unsigned int i = 0; i < count; ++i)
    {
        if (i + 1 < count)
            copy(i + 1);
        const Copied& c = copied[i % 2];
        // Window row y sits at texture row lowest - 1 - y + offset (the copy is upside down): a
        // rectangle of negative height turns it the right way up.
        sf::Sprite band(mBands[i % 2],
                        sf::IntRect(0, static_cast<int>(c.lowest - c.top + c.offset),
                                    static_cast<int>(size.x), -static_cast<int>(c.bottom - c.top)));
        band.setPosition(0.f, static_cast<float>(c.top));
        draw(band);
    }
    return true;
}

void BandedScreenPass::Release()
{
    for (sf::Texture& band : mBands)
        band = sf::Texture();
}

std::size_t BandedScreenPass::HeldBytes() const
{
    std::size_t bytes = 0;
    for (const sf::Texture& band : mBands)
        bytes += static_cast<std::size_t>(band.getSize().x) * band.getSize().y * 4;
    return bytes;
}

} // namespace KV
