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
               [&](const sf::Sprite& band, float up)
               {
                   const float rows = static_cast<float>(band.getTexture()->getSize().y);
                   shader.setUniform("frameToBand", sf::Glsl::Vec2(1.f, up * frameRows / rows));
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
                         [&](const sf::Sprite& band, float up)
                         {
                             for (size_t k = 0; k < whole.size(); ++k)
                             {
                                 sf::VertexArray quad = LinearPath::Quad(band);
                                 const sf::Vector2f shift(whole[k].x, up * whole[k].y);
                                 for (size_t v = 0; v < quad.getVertexCount(); ++v)
                                     quad[v].texCoords += shift;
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
                           const std::function<void(const sf::Sprite&, float)>& draw)
{
    const sf::Vector2u size = target.getSize();
    if (size.x == 0 || size.y == 0)
        return false;
    // A band is copied once the band two above it has been redrawn: what it reads upwards
    // must lie within the band just above, so no band is shorter than the reach.
    const unsigned int rows = std::min(size.y, std::max(mBandRows, reach));
    const unsigned int textureRows = std::min(size.y, rows + 2 * reach);
    const unsigned int count = (size.y + rows - 1) / rows;
    // One band, the whole frame, needs one texture.
    const size_t used = count > 1 ? 2 : 1;
    for (size_t k = 0; k < mBands.size(); ++k)
    {
        sf::Texture& band = mBands[k];
        if (k >= used)
            band = sf::Texture();
        else if (band.getSize() != sf::Vector2u(size.x, textureRows))
        {
            if (!band.create(size.x, textureRows))
                return false;
            // Copies of a BGRA frame into BGRA storage, read on the software renderer's fast
            // path (the storage is set on the target's context: creating left none active).
            if (target.setActive(true))
                LinearPath::PrepareTexture(band);
        }
    }
    if (!target.setActive(true))
        return false;
    const GlCalls& gl = GlCalls::Get();
    if (!gl.getInteger || !gl.bindTexture || !gl.copyTexSubImage)
        return false;

    // Where framebuffer objects can be blitted, each band's texture is made a framebuffer and
    // the frame's rows are blitted into it top row first. The window keeps its rows top row
    // first in memory, as a texture does, so Mesa's software renderer takes that blit for a
    // plain copy of memory. A copy into a texture (glCopyTexSubImage2D) turns the rows over,
    // which that renderer can only do by drawing them, one draw a band: most of the flash's
    // cost there. Without framebuffer blits the bands come upside down that way.
    std::array<unsigned int, 2> framebuffers{};
    // The blits read the target's own framebuffer, bound for reading as for drawing.
    int drawBound = 0;
    // A blit out of a multisampled frame (a graphics card's window, drawn with multisampling)
    // may not turn its rows over: such a frame is copied into the textures instead, which
    // resolves its samples.
    int sampleBuffers = 0;
    gl.getInteger(GlCalls::kSampleBuffers, &sampleBuffers);
    bool upright = gl.HasFramebufferBlit() && sampleBuffers == 0;
    if (upright)
    {
        gl.getInteger(GlCalls::kDrawFramebufferBinding, &drawBound);
        gl.genFramebuffers(static_cast<int>(used), framebuffers.data());
        for (size_t k = 0; k < used && upright; ++k)
        {
            gl.bindFramebuffer(GlCalls::kDrawFramebuffer, framebuffers[k]);
            gl.framebufferTexture2D(GlCalls::kDrawFramebuffer, GlCalls::kColorAttachment0, GlCalls::kTexture2D,
                                    mBands[k].getNativeHandle(), 0);
            upright = gl.checkFramebufferStatus(GlCalls::kDrawFramebuffer) == GlCalls::kFramebufferComplete;
        }
        gl.bindFramebuffer(GlCalls::kDrawFramebuffer, static_cast<unsigned int>(drawBound));
        if (!upright)
            gl.deleteFramebuffers(static_cast<int>(used), framebuffers.data());
    }

    struct Copied
    {
        unsigned int top, bottom;  // the band's own rows
        unsigned int first, lowest; // the copy's first row and its last row + 1
        unsigned int offset;        // the texture row the copy starts at (from the top when
                                    // upright, from the bottom as GL counts otherwise)
    };
    std::array<Copied, 2> copied{};
    const auto copy = [&](unsigned int i)
    {
        Copied& c = copied[i % 2];
        c.top = i * rows;
        c.bottom = std::min(size.y, c.top + rows);
        c.first = c.top > reach ? c.top - reach : 0;
        c.lowest = std::min(size.y, c.bottom + reach);
        const unsigned int n = c.lowest - c.first;
        // Reads past the frame's top row or bottom row must clamp to it as they would in a copy
        // of the whole frame: the copy that holds the top row goes at the texture's top, any
        // other at its bottom.
        const auto height = static_cast<int>(size.y);
        const auto width = static_cast<int>(size.x);
        if (upright)
        {
            c.offset = c.first == 0 ? 0 : textureRows - n;
            // GL counts rows from the bottom: the source runs from the copy's top edge down to
            // its bottom edge, onto the texture's rows from `offset` up.
            gl.bindFramebuffer(GlCalls::kDrawFramebuffer, framebuffers[i % 2]);
            gl.blitFramebuffer(0, height - static_cast<int>(c.first), width, height - static_cast<int>(c.lowest), 0,
                               static_cast<int>(c.offset), width, static_cast<int>(c.offset + n),
                               GlCalls::kColorBufferBit, GlCalls::kNearest);
            gl.bindFramebuffer(GlCalls::kDrawFramebuffer, static_cast<unsigned int>(drawBound));
            return;
        }
        c.offset = c.first == 0 ? textureRows - n : 0;
        int bound = 0;
        gl.getInteger(GlCalls::kTextureBinding2D, &bound);
        gl.bindTexture(GlCalls::kTexture2D, mBands[i % 2].getNativeHandle());
        gl.copyTexSubImage(GlCalls::kTexture2D, 0, 0, static_cast<int>(c.offset), 0, height - static_cast<int>(c.lowest),
                           width, static_cast<int>(n));
        gl.bindTexture(GlCalls::kTexture2D, static_cast<unsigned int>(bound));
    };

    copy(0);
    for (unsigned int i = 0; i < count; ++i)
    {
        if (i + 1 < count)
            copy(i + 1);
        const Copied& c = copied[i % 2];
        const int bandRows = static_cast<int>(c.bottom - c.top);
        // Upright, window row y sits at texture row y - first + offset. Otherwise at texture row
        // lowest - 1 - y + offset (the copy is upside down): a rectangle of negative height turns
        // it the right way up, and a shift up the frame is one up the texture as GL counts rows.
        const sf::IntRect rect = upright ? sf::IntRect(0, static_cast<int>(c.top - c.first + c.offset),
                                                       static_cast<int>(size.x), bandRows)
                                         : sf::IntRect(0, static_cast<int>(c.lowest - c.top + c.offset),
                                                       static_cast<int>(size.x), -bandRows);
        sf::Sprite band(mBands[i % 2], rect);
        band.setPosition(0.f, static_cast<float>(c.top));
        draw(band, upright ? -1.f : 1.f);
    }
    if (upright)
        gl.deleteFramebuffers(static_cast<int>(used), framebuffers.data());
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
