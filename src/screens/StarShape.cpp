#include "screens/StarShape.h"

#include <cmath>

namespace KV
{

void StarShape::Draw(sf::RenderTarget& target, const sf::Vector2f& centre, float radius, bool earned,
                     sf::Uint8 alpha)
{
    // The star is not convex: a triangle fan from its centre fills it.
    sf::Vector2f points[10];
    for (int i = 0; i < 10; ++i)
    {
        const float r = (i % 2 == 0) ? radius : radius * 0.45f;
        const float a = -1.5707963f + static_cast<float>(i) * 0.62831853f;
        points[i] = centre + sf::Vector2f(std::cos(a) * r, std::sin(a) * r);
    }
    const sf::Color fill =
        earned ? sf::Color(255, 206, 40, alpha) : sf::Color(40, 50, 70, static_cast<sf::Uint8>(alpha * 0.6f));
    const sf::Color edge = earned ? sf::Color(255, 250, 200, alpha)
                                  : sf::Color(200, 210, 225, static_cast<sf::Uint8>(alpha * 0.8f));
    sf::VertexArray fan(sf::TriangleFan, 12);
    sf::VertexArray outline(sf::LineStrip, 11);
    fan[0] = sf::Vertex(centre, fill);
    for (int i = 0; i <= 10; ++i)
    {
        fan[static_cast<std::size_t>(i + 1)] = sf::Vertex(points[i % 10], fill);
        outline[static_cast<std::size_t>(i)] = sf::Vertex(points[i % 10], edge);
    }
    target.draw(fan);
    target.draw(outline);
}

void StarShape::DrawRow(sf::RenderTarget& target, const sf::Vector2f& left, float radius, int count,
                        sf::Uint8 alpha)
{
    for (int i = 0; i < 3; ++i)
        Draw(target, left + sf::Vector2f(static_cast<float>(i) * radius * 2.3f, 0.f), radius, i < count,
             alpha);
}

} // namespace KV
