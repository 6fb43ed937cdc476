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

    // Many stars in two draws (a renderer pays for every draw, a software one dearly): each star
    // adds its fill's triangles to `fills` (sf::Triangles) and its outline's segments to
    // `outlines` (sf::Lines). Drawn fills first, then outlines, they give the pixels of drawing
    // each star in turn wherever the stars do not overlap.
    static void Add(sf::VertexArray& fills, sf::VertexArray& outlines, const sf::Vector2f& centre,
                    float radius, bool earned, sf::Uint8 alpha = 255);
};

} // namespace KV
