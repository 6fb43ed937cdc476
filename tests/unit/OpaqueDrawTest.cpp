// Unblended draws run with the renderer's blending switched off: they must land exactly the
// pixels SFML's own unblended draw lands (the source replaces colour and alpha alike), and every
// draw after them must blend again. Needs a display (render textures, shaders).
#include "Effects/OpaqueDraw.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

using namespace KV;

namespace
{

// The unblended sprite, then the same sprite blended on top, into `target`; drawn either way.
void DrawBoth(sf::RenderTexture& target, const sf::Sprite& sprite, const sf::RenderStates& unblended,
              bool throughOpaqueDraw)
{
    target.clear(sf::Color(30, 60, 90, 200));
    if (throughOpaqueDraw)
        OpaqueDraw::Draw(target, sprite, unblended);
    else
        target.draw(sprite, unblended);
    sf::Sprite over = sprite;
    over.move(7.f, 5.f);
    target.draw(over, sf::RenderStates(sf::BlendAlpha));
    target.display();
}

} // namespace

TEST(OpaqueDraw, LandsSfmlsUnblendedPixelsAndLeavesBlendingOnForWhatFollows)
{
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(test::TranslucentPicture()));
    test::PlainTextureOn plain;
    ASSERT_TRUE(plain.on);
    ASSERT_TRUE(OpaqueDraw::TurnsBlendingOff());
    struct Case
    {
        const char* name;
        sf::BlendMode blend;
        bool smooth;
        bool plainShader;
        sf::Vector2f at;
    };
    const Case cases[] = {
        {"unblended, fixed pipeline", sf::BlendNone, false, false, {10.f, 12.f}},
        {"unblended, plain shader, filtered between pixels", sf::BlendNone, true, true, {10.3f, 12.6f}},
        {"blended: drawn as SFML draws it", sf::BlendAlpha, false, false, {10.f, 12.f}},
        {"added: drawn as SFML draws it", sf::BlendAdd, true, false, {3.5f, 2.25f}},
    };
    // Two targets drawn in turn: each has a context of its own state to get right.
    sf::RenderTexture first, second, reference;
    ASSERT_TRUE(first.create(96, 80) && second.create(96, 80) && reference.create(96, 80));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        texture.setSmooth(c.smooth);
        sf::Sprite sprite(texture);
        sprite.setPosition(c.at);
        sf::RenderStates states(c.blend);
        if (c.plainShader)
            PlainTexture::Apply(states, &texture, sprite.getColor());

        OpaqueDraw::SetEnabled(false);
        DrawBoth(reference, sprite, states, false);
        const sf::Image expected = reference.getTexture().copyToImage();
        OpaqueDraw::SetEnabled(true);
        DrawBoth(first, sprite, states, true);
        DrawBoth(second, sprite, states, true);
        EXPECT_EQ(test::DifferingPixels(expected, first.getTexture().copyToImage()), 0);
        EXPECT_EQ(test::DifferingPixels(expected, second.getTexture().copyToImage()), 0);
    }
}

TEST(OpaqueDraw, ScissorLimitsDrawingToItsBoxUntilCleared)
{
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(40, 30));
    target.clear(sf::Color::Black);
    // Rows 10..19 from the top: the renderer counts rows from the bottom.
    ASSERT_TRUE(OpaqueDraw::SetScissor(target, 5, 30 - 20, 10, 10));
    sf::RectangleShape all(sf::Vector2f(40.f, 30.f));
    all.setFillColor(sf::Color::Red);
    OpaqueDraw::Draw(target, all, sf::RenderStates(sf::BlendNone));
    OpaqueDraw::ClearScissor(target);
    sf::RectangleShape corner(sf::Vector2f(2.f, 2.f));
    corner.setFillColor(sf::Color::Green);
    target.draw(corner);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    EXPECT_EQ(image.getPixel(5, 10), sf::Color::Red);
    EXPECT_EQ(image.getPixel(14, 19), sf::Color::Red);
    EXPECT_EQ(image.getPixel(4, 10), sf::Color::Black);
    EXPECT_EQ(image.getPixel(15, 19), sf::Color::Black);
    EXPECT_EQ(image.getPixel(5, 9), sf::Color::Black);
    EXPECT_EQ(image.getPixel(5, 20), sf::Color::Black);
    EXPECT_EQ(image.getPixel(0, 0), sf::Color::Green);
}
