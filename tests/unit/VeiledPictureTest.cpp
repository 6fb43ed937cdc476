// A picture over the veil (an open overlay panel), drawn as one picture of itself over the veil
// with the veil around it, against the veil over the whole frame and the picture over that.
// Needs a display (render texture).
#include "screens/VeiledPicture.h"
#include "Classes/Core.h"
#include "Effects/LinearPath.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

using namespace KV;

namespace
{
constexpr unsigned int kW = 200, kH = 150;

// A busy frame to veil.
void DrawFrame(sf::RenderTexture& target)
{
    sf::Image frame;
    frame.create(kW, kH);
    for (unsigned y = 0; y < kH; ++y)
        for (unsigned x = 0; x < kW; ++x)
            frame.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 5), static_cast<sf::Uint8>(y * 3),
                                     static_cast<sf::Uint8>((x ^ y) * 7), 255));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(frame));
    target.clear();
    target.draw(sf::Sprite(texture), sf::RenderStates(sf::BlendNone));
}

// A translucent panel with an opaque border and a clear corner, as the game's panel has.
sf::Image Panel()
{
    sf::Image panel;
    panel.create(90, 60);
    for (unsigned y = 0; y < 60; ++y)
        for (unsigned x = 0; x < 90; ++x)
        {
            const bool border = x < 3 || y < 3 || x >= 87 || y >= 57;
            const sf::Uint8 alpha = x + y < 6 ? 0
                                    : border  ? 255
                                              : static_cast<sf::Uint8>(90 + (x * 3 + y) % 120);
            panel.setPixel(
                x, y, sf::Color(static_cast<sf::Uint8>(40 + x), 60, static_cast<sf::Uint8>(120 + y), alpha));
        }
    return panel;
}
} // namespace

TEST(VeiledPicture, APanelAsOnePictureOverTheVeilIsWhatTheVeilAndThenThePanelGive)
{
    const sf::Image picture = Panel();
    sf::Texture panelTexture;
    ASSERT_TRUE(panelTexture.loadFromImage(picture));
    sf::Sprite panel(panelTexture);
    panel.setOrigin(45.f, 30.f);
    const float brightness = 0.7f;
    const sf::Uint8 veil = Core::VeilAlpha(brightness);
    sf::Texture veiled;
    sf::Image composed = picture;
    VeiledPicture::Compose(composed, veil);
    ASSERT_TRUE(LinearPath::Load(veiled, composed));

    // Inside the window, and reaching past its left and bottom edges.
    for (const sf::Vector2f at : {sf::Vector2f(100.f, 70.f), sf::Vector2f(20.f, 140.f)})
    {
        SCOPED_TRACE(testing::Message() << "panel at " << at.x << ", " << at.y);
        panel.setPosition(at);
        sf::RenderTexture before, after;
        ASSERT_TRUE(before.create(kW, kH) && after.create(kW, kH));
        DrawFrame(before);
        Core::DarkenWindow(before, brightness);
        before.draw(panel);
        before.display();
        DrawFrame(after);
        ASSERT_TRUE(VeiledPicture::Draw(after, panel, veiled, veil));
        after.display();
        const sf::Image expected = before.getTexture().copyToImage();
        const sf::Image drawn = after.getTexture().copyToImage();
        // One rounding where there were two: within a level.
        EXPECT_LE(test::LargestDifference(expected, drawn), 1);
        // Outside the panel the veil alone, exactly; and the panel did darken nothing twice.
        const sf::Vector2f corner = at - panel.getOrigin();
        int outside = 0;
        for (unsigned y = 0; y < kH; ++y)
            for (unsigned x = 0; x < kW; ++x)
            {
                const bool inPanel =
                    x >= corner.x && x < corner.x + 90.f && y >= corner.y && y < corner.y + 60.f;
                outside += !inPanel && expected.getPixel(x, y) != drawn.getPixel(x, y);
            }
        EXPECT_EQ(outside, 0);
    }

    // A panel still opening (scaled, faded) is left to the veil and the panel drawn in turn.
    panel.setPosition(100.f, 70.f);
    panel.setScale(1.2f, 0.5f);
    sf::RenderTexture untouched;
    ASSERT_TRUE(untouched.create(kW, kH));
    DrawFrame(untouched);
    untouched.display();
    const sf::Image frame = untouched.getTexture().copyToImage();
    EXPECT_FALSE(VeiledPicture::Draw(untouched, panel, veiled, veil));
    panel.setScale(1.f, 1.f);
    panel.setColor(sf::Color(255, 255, 255, 200));
    EXPECT_FALSE(VeiledPicture::Draw(untouched, panel, veiled, veil));
    untouched.display();
    EXPECT_EQ(test::DifferingPixels(frame, untouched.getTexture().copyToImage()), 0);
}
