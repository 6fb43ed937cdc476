#include "Effects/LayerRows.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace KV
{
namespace
{
constexpr unsigned int kW = 150, kH = 90;

// An opaque back picture with a gradient in every channel (filtering shows), a little larger
// than the frame.
sf::Image Back()
{
    sf::Image image;
    image.create(170, 110);
    for (unsigned y = 0; y < 110; ++y)
        for (unsigned x = 0; x < 170; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 3 / 2), static_cast<sf::Uint8>(y * 2),
                                     static_cast<sf::Uint8>((x + y) % 200), 255));
    return image;
}

// Shapes on a clear picture: a soft round blot, a hard-edged bar and a lone texel, with rows
// that hold nothing between them.
sf::Image Shapes()
{
    sf::Image image;
    image.create(120, 80, sf::Color::Transparent);
    for (unsigned y = 0; y < 80; ++y)
        for (unsigned x = 0; x < 120; ++x)
        {
            const float d = std::hypot(x - 40.f, y - 30.f);
            if (d < 22.f)
                image.setPixel(x, y,
                               sf::Color(static_cast<sf::Uint8>(200 + x % 50), static_cast<sf::Uint8>(60 + y),
                                         static_cast<sf::Uint8>(x * 2),
                                         static_cast<sf::Uint8>(255.f * (1.f - d / 22.f))));
            else if (x >= 70 && x < 113 && y >= 55 && y < 64)
                image.setPixel(x, y, sf::Color(30, 220, 140, static_cast<sf::Uint8>(120 + x)));
        }
    image.setPixel(100, 20, sf::Color(255, 255, 255, 255));
    return image;
}

struct Case
{
    const char* name;
    LayerRows::Blend blend;
    bool smooth;
    sf::Uint8 alpha;
    sf::Vector2f position, origin, scale;
    float rotation;
    // The back layer turned over the whole frame, or upright between texels with its right
    // and bottom edges inside it.
    bool backTurned = true;
};

sf::Image Composed(const std::vector<LayerRows::Layer>& layers, unsigned int top, unsigned int bottom,
                   bool bottomUp, bool bgra, sf::Image into)
{
    std::vector<sf::Uint8> rows(static_cast<std::size_t>(kW) * (bottom - top) * 4);
    LayerRows::Compose(layers, kW, top, bottom, bottomUp, bgra, sf::Color(10, 20, 30), rows.data());
    for (unsigned y = top; y < bottom; ++y)
        for (unsigned x = 0; x < kW; ++x)
        {
            const sf::Uint8* t = &rows[((bottomUp ? bottom - 1 - y : y - top) * kW + x) * 4];
            into.setPixel(x, y, sf::Color(bgra ? t[2] : t[0], t[1], bgra ? t[0] : t[2], t[3]));
        }
    return into;
}
} // namespace

TEST(KeptPicture, KeepsEachRowsRunOfFilledTexels)
{
    const sf::Image shapes = Shapes(), back = Back();
    KeptPicture kept, opaque;
    kept.Build(shapes);
    opaque.Build(back);
    EXPECT_FALSE(kept.Opaque());
    EXPECT_TRUE(opaque.Opaque());
    // Far less than the whole picture: most of its rows are empty or hold a short run.
    EXPECT_LT(kept.Bytes(), shapes.getSize().x * shapes.getSize().y * 4 / 2);
    EXPECT_EQ(opaque.Bytes(), back.getSize().x * back.getSize().y * 4);
    EXPECT_EQ(kept.FilledArea(), sf::IntRect(19, 9, 94, 55));
    for (int y = -1; y <= 80; ++y)
        for (int x = -1; x <= 120; ++x)
        {
            const bool inside = x >= 0 && y >= 0 && x < 120 && y < 80;
            const sf::Color c = inside ? shapes.getPixel(x, y) : sf::Color::Transparent;
            const std::uint32_t t = kept.Texel(x, y);
            const sf::Color k(t & 255, (t >> 8) & 255, (t >> 16) & 255, t >> 24);
            // Clear texels may keep any colour in the picture; outside the runs they read as nothing.
            if (c.a != 0 || k.a != 0)
            {
                ASSERT_EQ(k, c) << "at " << x << ", " << y;
            }
        }
}

TEST(LayerRows, ComposedRowsAreWhatDrawingTheSpritesInTurnGives)
{
    const sf::Image backPicture = Back(), shapesPicture = Shapes();
    KeptPicture back, shapes;
    back.Build(backPicture);
    shapes.Build(shapesPicture);
    sf::Texture backTexture, shapesTexture;
    ASSERT_TRUE(backTexture.loadFromImage(backPicture));
    ASSERT_TRUE(shapesTexture.loadFromImage(shapesPicture));
    const sf::Vector2f middle(kW / 2.f, kH / 2.f);

    // Each layer over the turned back layer: every way a layer is read (on whole texels,
    // between them upright, turned, unsmoothed and scaled) and every blend.
    const Case cases[] = {
        {"between texels, upright", LayerRows::Blend::Over, true, 255, {10.37f, 4.61f}, {}, {1.f, 1.f}, 0.f},
        {"across only", LayerRows::Blend::Over, true, 255, {23.5f, -3.f}, {}, {1.f, 1.f}, 0.f},
        {"on whole texels, faded", LayerRows::Blend::Over, true, 140, {31.f, 12.f}, {}, {1.f, 1.f}, 0.f},
        {"turned", LayerRows::Blend::Over, true, 255, {75.f, 40.f}, {60.f, 40.f}, {1.f, 1.f}, 2.3f},
        {"turned the other way, added",
         LayerRows::Blend::Add,
         true,
         200,
         {70.f, 48.f},
         {60.f, 40.f},
         {1.f, 1.f},
         -1.7f},
        {"unsmoothed, added", LayerRows::Blend::Add, false, 90, {-6.f, 9.f}, {}, {1.f, 1.f}, 0.f},
        {"unsmoothed between pixels", LayerRows::Blend::Over, false, 255, {14.3f, 7.8f}, {}, {1.f, 1.f}, 0.f},
        // (Scaled so that no pixel's centre lies on a texel's edge, where renderers differ.)
        {"unsmoothed, scaled",
         LayerRows::Blend::Over,
         false,
         255,
         {2.13f, 1.41f},
         {},
         {1.2731f, 1.1379f},
         0.f},
        {"over an upright back",
         LayerRows::Blend::Over,
         true,
         255,
         {40.2f, 20.7f},
         {},
         {1.f, 1.f},
         0.f,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sf::Sprite backSprite(backTexture);
        if (c.backTurned)
        {
            backSprite.setOrigin(85.f, 55.f);
            backSprite.setPosition(middle);
            backSprite.setRotation(3.f);
        }
        else
            backSprite.setPosition(-30.3f, -25.6f);
        sf::Sprite layerSprite(shapesTexture);
        layerSprite.setOrigin(c.origin);
        layerSprite.setPosition(c.position);
        layerSprite.setScale(c.scale);
        layerSprite.setRotation(c.rotation);
        layerSprite.setColor(sf::Color(255, 255, 255, c.alpha));
        backTexture.setSmooth(true);
        shapesTexture.setSmooth(c.smooth);

        sf::RenderTexture target;
        ASSERT_TRUE(target.create(kW, kH));
        target.clear(sf::Color(10, 20, 30));
        target.draw(backSprite, sf::RenderStates(sf::BlendNone));
        target.draw(layerSprite,
                    sf::RenderStates(c.blend == LayerRows::Blend::Add ? sf::BlendAdd : sf::BlendAlpha));
        target.display();
        const sf::Image drawn = target.getTexture().copyToImage();

        std::vector<LayerRows::Layer> layers(2);
        layers[0].picture = &back;
        layers[0].transform = backSprite.getTransform();
        layers[0].blend = LayerRows::Blend::Copy;
        layers[1].picture = &shapes;
        layers[1].transform = layerSprite.getTransform();
        layers[1].blend = c.blend;
        layers[1].alpha = c.alpha;
        layers[1].smooth = c.smooth;
        sf::Image blank;
        blank.create(kW, kH);
        const sf::Image whole = Composed(layers, 0, kH, false, false, blank);
        EXPECT_LE(test::LargestDifference(drawn, whole), 3);

        // The layer is there at all.
        const sf::Image backOnly = Composed({layers[0]}, 0, kH, false, false, blank);
        EXPECT_GT(test::LargestDifference(whole, backOnly), 60);

        // Band by band, in a render texture's order and blue first, the same texels.
        sf::Image banded = blank;
        for (unsigned int top = 0; top < kH; top += 37)
            banded = Composed(layers, top, std::min(top + 37, kH), true, true, banded);
        EXPECT_EQ(test::DifferingPixels(whole, banded), 0);
    }
}

} // namespace KV
