#pragma once

#include <SFML/Graphics.hpp>

#include <string>

namespace KV
{

// A bound key or button drawn as it looks on the device, at run time, in the style of the game's
// painted icons: a light key cap with dark letters for the keyboard, a round button with its
// colour for A, B, X and Y, a dark pill for every other gamepad control. The Controls page, the
// tutorials and the HUD show the player's own bindings with it, whatever they are.
class KeyCap
{
public:
    enum class Kind
    {
        Key,
        FaceButton,
        PadLabel
    };

    // The kind for a gamepad binding's code (KeyNames::IsFaceButton decides).
    static Kind PadKind(int32_t code);
    // Width of the cap for `label` with letters of `size` pixels.
    static float Width(const sf::Font& font, const std::string& label, unsigned size, Kind kind);
    // Draws the cap with its left edge at `left.x`, centred on `left.y`; returns its width.
    // `alpha` fades the whole cap (0..255).
    static float Draw(sf::RenderTarget& target, const sf::Font& font, const std::string& label, unsigned size,
                      Kind kind, const sf::Vector2f& left, sf::Uint8 alpha = 255);

private:
    // A rounded rectangle as a triangle fan with a vertical gradient from `top` to `bottom`.
    static void RoundedRect(sf::RenderTarget& target, const sf::FloatRect& rect, float radius, sf::Color top,
                            sf::Color bottom);
};

} // namespace KV
