#pragma once

#include <SFML/Graphics.hpp>

namespace KV
{

// SFML draws `sf::BlendNone` by setting the blend factors to one and zero; it never turns
// blending off. The renderer then still reads the frame under every pixel and mixes it in with a
// weight of nothing, which a graphics card does for free but a software renderer pays for at
// every pixel: a window-sized unblended copy costs about twice what it needs to on Mesa's
// llvmpipe. Drawn through here, an unblended draw runs with blending turned off for its
// duration: the same pixels (the source replaces the target, alpha included), less work.
class OpaqueDraw
{
public:
    // Draws `drawable` on `target` with `states`; with blending turned off while it is drawn
    // when `states` asks for no blending. Anything else is drawn exactly as `target.draw` would.
    // Under a software renderer a vertex array's rectangles are first kept within the target
    // (LinearPath::KeepWithinTarget) and split where they read past their texture
    // (LinearPath::SplitAtTextureEdges): the same pixels.
    static void Draw(sf::RenderTarget& target, const sf::Drawable& drawable,
                     const sf::RenderStates& states = sf::RenderStates::Default);

    // The scissor box, plain OpenGL that SFML 2.5 does not wrap: on the target's own context,
    // in the renderer's coordinates (rows counted from the bottom). False, doing nothing, when
    // the target could not be made current or the entry points are missing.
    static bool SetScissor(sf::RenderTarget& target, int x, int y, int width, int height);
    static void ClearScissor(sf::RenderTarget& target);
    // The box SetScissor last set on `target` while it holds (renderer's coordinates); false
    // when none is set there. For drawing code that works out pixels itself and must keep to it.
    static bool ScissorOf(const sf::RenderTarget& target, sf::IntRect& box);
    // The part of `target` a draw reaches, in its pixels with rows counted from the top: the
    // whole target, or what of it the scissor box lets through (empty when nothing).
    static sf::IntRect DrawnArea(const sf::RenderTarget& target);
    // The target's view shows its own pixels one for one (its default view): drawing code that
    // works out pixels itself may then take positions for pixels.
    static bool ShowsOwnPixels(const sf::RenderTarget& target);

    // Whether unblended draws are really drawn without blending (the entry points were found);
    // for the tests, which compare both ways.
    static bool TurnsBlendingOff();
    // Off, unblended draws keep SFML's own way (one and zero); for the comparing tests.
    static void SetEnabled(bool on);

private:
    static void DrawAsIs(sf::RenderTarget& target, const sf::Drawable& drawable,
                         const sf::RenderStates& states);
};

} // namespace KV
