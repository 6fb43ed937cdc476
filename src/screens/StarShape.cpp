/*
 * Builds stars from ten rim points as coloured triangles and line segments. Add does the geometry
 * and appends to the caller's arrays; Draw wraps it for a single star, and DrawRow calls Draw
 * three times.
 */
#include "screens/StarShape.h"

#include <cmath>

namespace KV
{

void StarShape::Draw(sf::RenderTarget& target, const sf::Vector2f& centre, float radius, bool earned,
                     sf::Uint8 alpha)
{
    sf::VertexArray fill(sf::Triangles), outline(sf::Lines);
    Add(fill, outline, centre, radius, earned, alpha);
    target.draw(fill);
    target.draw(outline);
}

void StarShape::Add(sf::VertexArray& fills, sf::VertexArray& outlines, const sf::Vector2f& centre,
                    float radius, bool earned, sf::Uint8 alpha)
{
    sf::Vector2f points[10];
    for (int i = 0; i < 10; ++i)
    {
        // Even points are the tips, odd ones the notches at 0.45 of the radius.
        const float r = (i % 2 == 0) ? radius : radius * 0.45f;
        // Starts at -90 degrees, up when y grows downwards, and turns 36 degrees a point: point 1
        // lies at -54.
        const float a = -1.5707963f + static_cast<float>(i) * 0.62831853f;
        points[i] = centre + sf::Vector2f(std::cos(a) * r, std::sin(a) * r);
    }
    const sf::Color fill =
        earned ? sf::Color(255, 206, 40, alpha) : sf::Color(40, 50, 70, static_cast<sf::Uint8>(alpha * 0.6f));
    const sf::Color edge = earned ? sf::Color(255, 250, 200, alpha)
                                  : sf::Color(200, 210, 225, static_cast<sf::Uint8>(alpha * 0.8f));
    // The star is not convex: it is filled as the fan of triangles from its centre, and outlined
    // segment by segment (a strip's segments, which meet without covering their joints twice).
    for (int i = 0; i < 10; ++i)
    {
        const sf::Vector2f& from = points[i];
        // The modulo closes the star: point 9 joins point 0.
        const sf::Vector2f& to = points[(i + 1) % 10];
        fills.append(sf::Vertex(centre, fill));
        fills.append(sf::Vertex(from, fill));
        fills.append(sf::Vertex(to, fill));
        outlines.append(sf::Vertex(from, edge));
        outlines.append(sf::Vertex(to, edge));
    }
}

void StarShape::DrawRow(sf::RenderTarget& target, const sf::Vector2f& left, float radius, int count,
                        sf::Uint8 alpha)
{
    // Centres lie 2.3 radii apart, which leaves a gap between stars: radius 10 puts them at 0, 23
    // and 46.
    for (int i = 0; i < 3; ++i)
        Draw(target, left + sf::Vector2f(static_cast<float>(i) * radius * 2.3f, 0.f), radius, i < count,
             alpha);
}

} // namespace KV
