// Stars batched into two draws must give the pixels of each star drawn in turn as its own fan and
// outline strip. Needs a display (render texture).
#include "screens/StarShape.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace KV;

namespace
{
struct Star
{
    sf::Vector2f centre;
    float radius;
    bool earned;
    sf::Uint8 alpha;
};

// The star as a fan from its centre and a closed strip around it.
void DrawAsFanAndStrip(sf::RenderTarget& target, const Star& star)
{
    sf::VertexArray fan(sf::TriangleFan, 12), strip(sf::LineStrip, 11);
    const sf::Color fill = star.earned ? sf::Color(255, 206, 40, star.alpha)
                                       : sf::Color(40, 50, 70, static_cast<sf::Uint8>(star.alpha * 0.6f));
    const sf::Color edge = star.earned ? sf::Color(255, 250, 200, star.alpha)
                                       : sf::Color(200, 210, 225, static_cast<sf::Uint8>(star.alpha * 0.8f));
    fan[0] = sf::Vertex(star.centre, fill);
    for (int i = 0; i <= 10; ++i)
    {
        const float r = (i % 2 == 0) ? star.radius : star.radius * 0.45f;
        const float a = -1.5707963f + static_cast<float>(i % 10) * 0.62831853f;
        const sf::Vector2f at = star.centre + sf::Vector2f(std::cos(a) * r, std::sin(a) * r);
        fan[static_cast<std::size_t>(i + 1)] = sf::Vertex(at, fill);
        strip[static_cast<std::size_t>(i)] = sf::Vertex(at, edge);
    }
    target.draw(fan);
    target.draw(strip);
}
} // namespace

TEST(StarShape, StarsBatchedGiveThePixelsOfEachDrawnInTurn)
{
    // Whole and fractional centres, earned and not, opaque and fading (as the level selection's
    // and the result panel's stars are).
    const Star stars[] = {{{20.f, 20.f}, 13.f, true, 255},
                          {{49.9f, 20.f}, 13.f, false, 255},
                          {{79.8f, 20.3f}, 13.f, true, 255},
                          {{30.5f, 55.25f}, 16.f, true, 140},
                          {{70.25f, 55.f}, 16.f, false, 200}};
    const auto render = [&](bool batched)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(110, 80));
        target.clear(sf::Color(30, 40, 60));
        sf::VertexArray fills(sf::Triangles), outlines(sf::Lines);
        for (const Star& star : stars)
        {
            if (batched)
                StarShape::Add(fills, outlines, star.centre, star.radius, star.earned, star.alpha);
            else
                DrawAsFanAndStrip(target, star);
        }
        target.draw(fills);
        target.draw(outlines);
        target.display();
        return target.getTexture().copyToImage();
    };
    const sf::Image batched = render(true);
    EXPECT_EQ(test::DifferingPixels(batched, render(false)), 0);
    EXPECT_EQ(batched.getPixel(20, 20), sf::Color(255, 206, 40)) << "an earned star is gold at its centre";
}
