#include "Effects/OpaqueDraw.h"

#include "Effects/GlCalls.h"
#include "Effects/LinearPath.h"
#include "Effects/PlainTexture.h"

namespace KV
{

namespace
{
// Switching blending needs only the enable pair; the scissor its box as well.
bool CanSwitch()
{
    const GlCalls& gl = GlCalls::Get();
    return gl.enable && gl.disable;
}

bool CanScissor()
{
    return CanSwitch() && GlCalls::Get().scissor;
}

bool gEnabled = true;

// The target whose scissor is on, and its box; only one target draws at a time.
const sf::RenderTarget* gScissored = nullptr;
sf::IntRect gScissorBox;

bool Unblended(const sf::RenderStates& states)
{
    return gEnabled && states.blendMode == sf::BlendNone;
}

// Runs `draw` with blending off on the target's context. SFML applies its blend factors inside
// the draw but leaves the enable switch alone once a context is set up, so the switch set here
// holds for the draw; it is turned back on before anything else is drawn.
template <typename DrawFn> void WithoutBlending(sf::RenderTarget& target, const DrawFn& draw)
{
    if (!target.setActive(true) || !CanSwitch())
    {
        draw();
        return;
    }
    GlCalls::Get().disable(GlCalls::kBlend);
    draw();
    if (target.setActive(true))
        GlCalls::Get().enable(GlCalls::kBlend);
}
} // namespace

void OpaqueDraw::Draw(sf::RenderTarget& target, const sf::Drawable& drawable, const sf::RenderStates& states)
{
    // Under a software renderer the rectangles are kept within the target (see
    // LinearPath::KeepWithinTarget).
    if (LinearPath::Enabled())
        if (const auto* vertices = dynamic_cast<const sf::VertexArray*>(&drawable))
        {
            thread_local sf::VertexArray kept, split, stepped;
            const bool normalized = states.shader == PlainTexture::ModulatedNormalized();
            const bool cut =
                LinearPath::KeepWithinTarget(*vertices, target, states.transform, kept, normalized);
            const sf::VertexArray* drawn = cut ? &kept : vertices;
            if (drawn->getVertexCount() == 0)
                return;
            // Texture coordinates in texels only (those from 0 to 1 stay as they are), of a
            // texture read clamped to its edges.
            if (states.texture && !states.texture->isRepeated() && !normalized &&
                LinearPath::SplitAtTextureEdges(*drawn, states.texture->getSize(), split))
                drawn = &split;
            // Read unsmoothed: a smoothed read between texels would weigh them a hair otherwise.
            if (states.texture && !states.texture->isSmooth() &&
                LinearPath::StepWholeTexels(*drawn, target, states.transform, states.texture->getSize(),
                                            normalized, stepped))
                drawn = &stepped;
            DrawAsIs(target, *drawn, states);
            return;
        }
    DrawAsIs(target, drawable, states);
}

void OpaqueDraw::DrawAsIs(sf::RenderTarget& target, const sf::Drawable& drawable,
                          const sf::RenderStates& states)
{
    if (!Unblended(states))
    {
        target.draw(drawable, states);
        return;
    }
    WithoutBlending(target, [&] { target.draw(drawable, states); });
}

bool OpaqueDraw::SetScissor(sf::RenderTarget& target, int x, int y, int width, int height)
{
    if (!target.setActive(true) || !CanScissor())
        return false;
    GlCalls::Get().enable(GlCalls::kScissorTest);
    GlCalls::Get().scissor(x, y, width, height);
    gScissored = &target;
    gScissorBox = sf::IntRect(x, y, width, height);
    return true;
}

void OpaqueDraw::ClearScissor(sf::RenderTarget& target)
{
    if (target.setActive(true) && CanScissor())
        GlCalls::Get().disable(GlCalls::kScissorTest);
    if (gScissored == &target)
        gScissored = nullptr;
}

bool OpaqueDraw::ScissorOf(const sf::RenderTarget& target, sf::IntRect& box)
{
    if (gScissored != &target)
        return false;
    box = gScissorBox;
    return true;
}

sf::IntRect OpaqueDraw::DrawnArea(const sf::RenderTarget& target)
{
    const sf::Vector2i size(target.getSize());
    sf::IntRect drawn(0, 0, size.x, size.y);
    sf::IntRect box;
    if (ScissorOf(target, box))
    {
        const sf::IntRect scissored(box.left, size.y - box.top - box.height, box.width, box.height);
        if (!drawn.intersects(scissored, drawn))
            return sf::IntRect();
    }
    return drawn;
}

bool OpaqueDraw::ShowsOwnPixels(const sf::RenderTarget& target)
{
    const sf::View& view = target.getView();
    const sf::Vector2f pixels(target.getSize());
    return view.getRotation() == 0.f && view.getSize() == pixels && view.getCenter() == pixels / 2.f &&
           view.getViewport() == sf::FloatRect(0.f, 0.f, 1.f, 1.f);
}

bool OpaqueDraw::TurnsBlendingOff()
{
    return gEnabled && CanSwitch();
}

void OpaqueDraw::SetEnabled(bool on)
{
    gEnabled = on;
}

} // namespace KV
