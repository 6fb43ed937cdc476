// A sprite drawn through the plain texture shader (white) or the modulating one (any other
// colour) must give exactly the pixels the fixed pipeline gives, whatever the blending and
// filtering; anything a shader would change keeps the fixed pipeline. Needs a display (render
// texture, shaders).
#include "Effects/PlainTexture.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

using namespace KV;

namespace
{

// Each call clears a new 96 by 80 target to the same background, so two images can differ only
// through the render states passed in. The background is coloured and not quite opaque (alpha
// 200), which lets a blending difference show in the alpha channel as well as in the colours.
sf::Image Render(const sf::Sprite& sprite, const sf::RenderStates& states)
{
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(96, 80));
    target.clear(sf::Color(30, 60, 90, 200));
    target.draw(sprite, states);
    // The texture holds the finished drawing only after display(), so this comes before the copy.
    target.display();
    return target.getTexture().copyToImage();
}

} // namespace

TEST(PlainTexture, SpritesGetTheFixedPipelinesPixels)
{
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(test::TranslucentPicture()));
    struct Case
    {
        const char* name;
        sf::BlendMode blend;
        bool smooth;
        sf::Vector2f at;
        float scale;
        sf::Color colour;
    };
    const sf::Color white = sf::Color::White, tint(200, 120, 255, 150);
    const Case cases[] = {
        {"unblended, on whole pixels", sf::BlendNone, false, {10.f, 12.f}, 1.f, white},
        {"blended, on whole pixels", sf::BlendAlpha, false, {10.f, 12.f}, 1.f, white},
        {"added, filtered between pixels", sf::BlendAdd, true, {10.3f, 12.6f}, 1.f, white},
        {"blended, filtered and scaled", sf::BlendAlpha, true, {3.5f, 2.25f}, 1.4f, white},
        {"tinted, blended, on whole pixels", sf::BlendAlpha, false, {10.f, 12.f}, 1.f, tint},
        {"tinted, added, filtered between pixels", sf::BlendAdd, true, {10.3f, 12.6f}, 1.f, tint},
        {"see-through, filtered and scaled",
         sf::BlendAlpha,
         true,
         {3.5f, 2.25f},
         0.8f,
         sf::Color(255, 255, 255, 90)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Smoothing belongs to the texture shared by the whole table, so each case sets it again
        // before either of its two renders.
        texture.setSmooth(c.smooth);
        sf::Sprite sprite(texture);
        sprite.setPosition(c.at);
        sprite.setScale(c.scale, c.scale);
        sprite.setColor(c.colour);
        // The reference is drawn with no shader in its states, and before the shaders are turned
        // on for this case.
        const sf::Image fixed = Render(sprite, sf::RenderStates(c.blend));

        test::PlainTextureOn plain;
        ASSERT_TRUE(plain.on);
        sf::RenderStates states(c.blend);
        // The last argument is true when pixel centres fall on texel centres. Here that means
        // scale 1, no smoothing and the whole position 10, 12, as in the two unsmoothed white
        // cases and the unsmoothed tinted one. The tinted one depends on it: an unsmoothed tinted
        // sprite is otherwise left to the fixed pipeline and the next assertion would fail.
        PlainTexture::Apply(states, &texture, sprite.getColor(), c.scale == 1.f && !c.smooth);
        // If no shader were set, the comparison below would match the fixed pipeline against
        // itself and prove nothing.
        ASSERT_NE(states.shader, nullptr);
        EXPECT_EQ(test::DifferingPixels(fixed, Render(sprite, states)), 0);
    }
}

TEST(PlainTexture, TakesOverOnlyWhereItGivesTheSamePixels)
{
    sf::Texture texture, sharp;
    ASSERT_TRUE(texture.create(4, 4) && sharp.create(4, 4));
    texture.setSmooth(true);
    // Nothing is loaded into it; only its address is compared.
    const sf::Shader own; // the caller's shader, never replaced
    // Fixed means the states keep the shader they came with, which is null or the caller's own.
    enum Expect
    {
        Fixed,
        Plain,
        Modulated
    };
    struct Case
    {
        const char* name;
        bool on;
        const sf::Texture* texture;
        const sf::Shader* shader;
        sf::Color colour;
        bool onTexelCentres;
        Expect expect;
    };
    const Case cases[] = {
        {"turned off", false, &texture, nullptr, sf::Color::White, false, Fixed},
        {"white", true, &texture, nullptr, sf::Color::White, false, Plain},
        {"white, unsmoothed between texels", true, &sharp, nullptr, sf::Color::White, false, Plain},
        {"see-through", true, &texture, nullptr, sf::Color(255, 255, 255, 254), false, Modulated},
        {"tinted", true, &texture, nullptr, sf::Color(255, 200, 255), false, Modulated},
        {"tinted, unsmoothed on texel centres", true, &sharp, nullptr, sf::Color(255, 200, 255), true,
         Modulated},
        // A pixel centre on the edge between two texels may pick either: the fixed pipeline stays.
        {"tinted, unsmoothed between texels", true, &sharp, nullptr, sf::Color(255, 200, 255), false, Fixed},
        {"untextured", true, nullptr, nullptr, sf::Color::White, false, Fixed},
        {"shaded by the caller", true, &texture, &own, sf::Color::White, false, Fixed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::PlainTextureOn plain;
        ASSERT_TRUE(plain.on);
        sf::RenderStates white, tinted;
        // White and red on the smoothed texture fetch the two shaders, which serve as references
        // for the row under test.
        PlainTexture::Apply(white, &texture, sf::Color::White);
        PlainTexture::Apply(tinted, &texture, sf::Color::Red);
        // The references must exist and differ, or a Plain row could not be told from a Modulated
        // one.
        ASSERT_TRUE(white.shader && tinted.shader && white.shader != tinted.shader);
        // Turning off has to wait until the references are fetched, since fetching them needs the
        // shaders on.
        if (!c.on)
            PlainTexture::Disable();
        sf::RenderStates states(sf::BlendAlpha);
        states.shader = c.shader;
        PlainTexture::Apply(states, c.texture, c.colour, c.onTexelCentres);
        const sf::Shader* expected = c.expect == Plain       ? white.shader
                                     : c.expect == Modulated ? tinted.shader
                                                             : c.shader;
        EXPECT_EQ(states.shader, expected);
    }
}
