#pragma once

#include <SFML/Graphics.hpp>

namespace KV
{

// The five-pointed star of the star goals, drawn as a polygon (no picture needed): gold when
// earned, a dim outline when not.
class StarShape
{
public:
    static void Draw(sf::RenderTarget& target, const sf::Vector2f& centre, float radius, bool earned,
                     sf::Uint8 alpha = 255);
    // `count` earned of three, left to right from `left` (the centre of the first star).
    static void DrawRow(sf::RenderTarget& target, const sf::Vector2f& left, float radius, int count,
                        sf::Uint8 alpha = 255);
};

} // namespace KV
