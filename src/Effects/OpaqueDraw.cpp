#include "Effects/OpaqueDraw.h"

namespace KV
{

namespace
{
// Plain OpenGL 1.0 entry points, asked of the current context instead of linking the library
// for three functions.
constexpr unsigned int kBlend = 0x0BE2;       // GL_BLEND
constexpr unsigned int kScissorTest = 0x0C11; // GL_SCISSOR_TEST
using EnableFn = void (*)(unsigned int);
using ScissorFn = void (*)(int, int, int, int);

struct GlCalls
{
    EnableFn enable = nullptr;
    EnableFn disable = nullptr;
    ScissorFn scissor = nullptr;
    bool tried = false;

    bool Load()
    {
        if (!tried)
        {
            tried = true;
            enable = reinterpret_cast<EnableFn>(sf::Context::getFunction("glEnable"));
            disable = reinterpret_cast<EnableFn>(sf::Context::getFunction("glDisable"));
            scissor = reinterpret_cast<ScissorFn>(sf::Context::getFunction("glScissor"));
        }
        return enable && disable && scissor;
    }
};
GlCalls gGl;
bool gEnabled = true;

bool Unblended(const sf::RenderStates& states)
{
    return gEnabled && states.blendMode == sf::BlendNone;
}

// Runs `draw` with blending off on the target's context. SFML applies its blend factors inside
// the draw but leaves the enable switch alone once a context is set up, so the switch set here
// holds for the draw; it is turned back on before anything else is drawn.
template <typename DrawFn> void WithoutBlending(sf::RenderTarget& target, const DrawFn& draw)
{
    if (!target.setActive(true) || !gGl.Load())
    {
        draw();
        return;
    }
    gGl.disable(kBlend);
    draw();
    if (target.setActive(true))
        gGl.enable(kBlend);
}
} // namespace

void OpaqueDraw::Draw(sf::RenderTarget& target, const sf::Drawable& drawable, const sf::RenderStates& states)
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
    if (!target.setActive(true) || !gGl.Load())
        return false;
    gGl.enable(kScissorTest);
    gGl.scissor(x, y, width, height);
    return true;
}

void OpaqueDraw::ClearScissor(sf::RenderTarget& target)
{
    if (target.setActive(true) && gGl.Load())
        gGl.disable(kScissorTest);
}

bool OpaqueDraw::TurnsBlendingOff()
{
    return gEnabled && gGl.Load();
}

void OpaqueDraw::SetEnabled(bool on)
{
    gEnabled = on;
}

} // namespace KV
