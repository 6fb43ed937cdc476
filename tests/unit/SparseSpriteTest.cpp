// Drawing only the filled tiles of a picture must give exactly the frame the whole sprite
// gives, at any position, scale, turn, colour and blend mode. Needs a display (render texture).
#include "Effects/SparseSprite.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

using namespace KV;

namespace
{

// Mostly empty: a few blobs, two of them right at tile borders, one lone pixel.
sf::Image SparsePicture()
{
    sf::Image image;
    image.create(200, 150, sf::Color(0, 0, 0, 0));
    auto blob = [&](unsigned x0, unsigned y0, unsigned w, unsigned h, sf::Color c)
    {
        for (unsigned y = y0; y < y0 + h; ++y)
            for (unsigned x = x0; x < x0 + w; ++x)
                image.setPixel(x, y, c);
    };
    blob(10, 10, 12, 9, sf::Color(255, 40, 40, 255));
    blob(60, 28, 8, 8, sf::Color(40, 255, 90, 180));   // straddles the tile line at y = 32
    blob(95, 96, 2, 30, sf::Color(80, 120, 255, 255)); // right at x = 96
    image.setPixel(170, 140, sf::Color(255, 255, 255, 255));
    return image;
}

sf::Image Render(const sf::Sprite& sprite, SparseSprite* tiles, const sf::RenderStates& states)
{
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(320, 260));
    target.clear(sf::Color(30, 60, 90, 255));
    if (tiles)
        tiles->Draw(target, sprite, states);
    else
        target.draw(sprite, states);
    target.display();
    return target.getTexture().copyToImage();
}

} // namespace

TEST(SparseSprite, DrawsExactlyWhatTheWholeSpriteDrawsForAFractionOfTheArea)
{
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(SparsePicture()));
    texture.setSmooth(true);
    SparseSprite tiles;
    tiles.Build(texture, 32);
    ASSERT_TRUE(tiles.IsBuilt());
    EXPECT_LT(tiles.Coverage(), 0.45f);
    EXPECT_GT(tiles.Coverage(), 0.f);

    struct Case
    {
        sf::Vector2f position;
        float scale;
        float rotation;
        sf::Color colour;
        sf::BlendMode blend;
    };
    const Case cases[] = {
        {{20.f, 30.f}, 1.f, 0.f, sf::Color::White, sf::BlendAlpha},
        {{37.3f, 21.6f}, 1.f, 0.f, sf::Color(255, 255, 255, 140), sf::BlendAdd},
        {{5.5f, 2.25f}, 1.6f, 0.f, sf::Color(200, 255, 255, 255), sf::BlendAlpha},
        {{150.f, 20.f}, 0.7f, 30.f, sf::Color::White, sf::BlendAdd},
    };
    for (const Case& c : cases)
    {
        sf::Sprite sprite(texture);
        sprite.setPosition(c.position);
        sprite.setScale(c.scale, c.scale);
        sprite.setRotation(c.rotation);
        sprite.setColor(c.colour);
        const sf::Image whole = Render(sprite, nullptr, sf::RenderStates(c.blend));
        const sf::Image sparse = Render(sprite, &tiles, sf::RenderStates(c.blend));
        int differing = 0;
        for (unsigned y = 0; y < whole.getSize().y; ++y)
            for (unsigned x = 0; x < whole.getSize().x; ++x)
                differing += whole.getPixel(x, y) != sparse.getPixel(x, y);
        EXPECT_EQ(differing, 0) << "at " << c.position.x << "," << c.position.y << " scale " << c.scale
                                << " rotation " << c.rotation;
    }
}

TEST(SparseSprite, AnEmptyPictureDrawsNothingAndAnUnbuiltOneDrawsWhole)
{
    sf::Image empty;
    empty.create(64, 64, sf::Color(0, 0, 0, 0));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(empty));
    SparseSprite tiles;
    tiles.Build(texture);
    EXPECT_EQ(tiles.Coverage(), 0.f);

    sf::Image solid;
    solid.create(16, 16, sf::Color(255, 0, 0, 255));
    sf::Texture red;
    ASSERT_TRUE(red.loadFromImage(solid));
    SparseSprite unbuilt;
    sf::Sprite sprite(red);
    sprite.setPosition(4.f, 4.f);
    const sf::Image drawn = Render(sprite, &unbuilt, sf::RenderStates());
    EXPECT_EQ(drawn.getPixel(10, 10), sf::Color(255, 0, 0, 255));
}
