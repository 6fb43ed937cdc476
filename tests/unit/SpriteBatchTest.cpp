// Batched sprites must give exactly the pixels of drawing each sprite in turn, in fewer draws.
// Needs a display (render texture).
#include "Effects/SpriteBatch.h"
#include "Effects/LinearPath.h"
#include "Effects/PlainTexture.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KV;

namespace
{

struct Placed
{
    const sf::Texture* texture;
    sf::Vector2f at;
    sf::BlendMode blend;
    float key;
};

sf::Texture Filled(sf::Color colour, sf::Color spot)
{
    sf::Image image;
    image.create(10, 8, colour);
    image.setPixel(3, 2, spot);
    sf::Texture texture;
    EXPECT_TRUE(texture.loadFromImage(image));
    texture.setSmooth(true);
    return texture;
}

// `shader` takes each sprite's key as its "intensity" uniform.
sf::Image Render(const std::vector<Placed>& sprites, SpriteBatch* batch, sf::Shader* shader = nullptr,
                 sf::Vector2f scale = {1.3f, 1.1f})
{
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(140, 40));
    target.clear(sf::Color(40, 50, 70));
    for (const Placed& p : sprites)
    {
        sf::Sprite sprite(*p.texture);
        sprite.setPosition(p.at);
        sprite.setScale(scale);
        sprite.setColor(sf::Color(255, 255, 255, 170));
        if (batch)
            batch->Add(sprite, p.blend, p.key);
        else
        {
            sf::RenderStates states(p.blend);
            if (shader)
            {
                shader->setUniform("intensity", p.key);
                states.shader = shader;
            }
            target.draw(sprite, states);
        }
    }
    if (batch)
        batch->Draw(target, sf::RenderStates(),
                    [&](float key, sf::RenderStates& states)
                    {
                        if (!shader)
                            return;
                        shader->setUniform("intensity", key);
                        states.shader = shader;
                    });
    target.display();
    return target.getTexture().copyToImage();
}

} // namespace

TEST(SpriteBatch, KeepsTheOrderWhereSpritesOverlapAndJoinsDrawsWhereTheyDoNot)
{
    const sf::Texture red = Filled(sf::Color(230, 40, 30, 200), sf::Color(255, 255, 0, 255));
    const sf::Texture blue = Filled(sf::Color(30, 60, 240, 140), sf::Color(0, 255, 255, 90));
    // A row of alternating pictures that do not touch (two draws would do), then a red, a blue
    // and a red one again, each over the one before: the last red must not join the first
    // draw of red, or it would go under the blue.
    const auto scene = [&](const sf::BlendMode& blend)
    {
        std::vector<Placed> sprites;
        for (int i = 0; i < 6; ++i)
            sprites.push_back({i % 2 ? &blue : &red, {4.f + 14.f * i, 4.f}, blend, 0.f});
        sprites.push_back({&red, {95.f, 12.f}, blend, 0.f});
        sprites.push_back({&blue, {101.5f, 15.f}, blend, 0.f});
        sprites.push_back({&red, {107.25f, 18.f}, blend, 0.f});
        return sprites;
    };
    struct Case
    {
        sf::BlendMode blend;
        std::size_t draws;
    };
    // Light that is only added may be summed in any order: the last red joins the first draw.
    for (const Case& c : {Case{sf::BlendAlpha, 3}, Case{sf::BlendAdd, 2}})
    {
        SpriteBatch batch;
        const std::vector<Placed> sprites = scene(c.blend);
        EXPECT_EQ(test::DifferingPixels(Render(sprites, &batch), Render(sprites, nullptr)), 0);
        EXPECT_EQ(batch.DrawsLastTime(), c.draws);
        EXPECT_EQ(batch.Size(), 0u);
    }
}

TEST(SpriteBatch, DrawsOfDifferentKeysGetTheirOwnSettings)
{
    sf::Shader shader;
    if (!sf::Shader::isAvailable() ||
        !shader.loadFromMemory(test::ReadFile(test::SourceDir() + "/assets/shaders/colorize.fx"),
                               sf::Shader::Fragment))
        GTEST_SKIP() << "no shaders here";
    shader.setUniform("texture", sf::Shader::CurrentTexture);
    const sf::Texture block = Filled(sf::Color(200, 120, 40, 255), sf::Color(40, 220, 90, 255));
    // Resting blocks share one brightness, a pulsing and a dimmed one have their own.
    std::vector<Placed> sprites;
    const float keys[] = {1.03f, 1.03f, 1.3f, 1.03f, 0.6f, 1.03f};
    for (int i = 0; i < 6; ++i)
        sprites.push_back({&block, {4.f + 20.f * i, 10.f}, sf::BlendAlpha, keys[i]});
    SpriteBatch batch;
    const sf::Image batched = Render(sprites, &batch, &shader);
    EXPECT_EQ(test::DifferingPixels(batched, Render(sprites, nullptr, &shader)), 0);
    EXPECT_EQ(batch.DrawsLastTime(), 3u);
    // And the brightness did reach the pixels: the pulsing block is lighter than a resting one.
    EXPECT_GT(batched.getPixel(46, 14).g, batched.getPixel(6, 14).g);

    // At their own size on whole pixels, under a software renderer, the shader reads the texture
    // unsmoothed (one texel a pixel where four give that texel): the same pixels, and the
    // texture is smooth again afterwards.
    LinearPath::Enable(true);
    const sf::Image sharp = Render(sprites, &batch, &shader, {1.f, 1.f});
    LinearPath::Enable(false);
    EXPECT_EQ(test::DifferingPixels(sharp, Render(sprites, nullptr, &shader, {1.f, 1.f})), 0);
    EXPECT_TRUE(block.isSmooth());
}

TEST(SpriteBatch, ABoxedTurnedSpriteGivesTheSpritesPixelsAndNothingAroundThem)
{
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(test::RingedPicture(false)));
    texture.setSmooth(true);
    struct Case
    {
        float rotation;
        sf::Vector2f scale;
        sf::Vector2f at;
        sf::BlendMode blend;
    };
    const Case cases[] = {{30.f, {1.f, 1.f}, {20.f, 20.f}, sf::BlendAlpha},
                          {-71.f, {2.3f, 1.4f}, {21.4f, 19.7f}, sf::BlendAdd},
                          {135.f, {0.6f, 0.6f}, {18.25f, 22.5f}, sf::BlendAlpha},
                          {200.f, {1.7f, -1.2f}, {20.5f, 20.5f}, sf::BlendAdd}};
    for (const Case& c : cases)
    {
        sf::Sprite sprite(texture);
        sprite.setOrigin(6.f, 5.f);
        sprite.setPosition(c.at);
        sprite.setRotation(c.rotation);
        sprite.setScale(c.scale);
        sprite.setColor(sf::Color(255, 220, 255, 210));
        const auto render = [&](bool boxed)
        {
            sf::RenderTexture target;
            EXPECT_TRUE(target.create(40, 40));
            target.clear(sf::Color(60, 30, 90));
            if (boxed)
            {
                SpriteBatch batch;
                batch.AddBoxed(sprite, sprite.getTransform(), c.blend);
                batch.Draw(target);
            }
            else
                target.draw(sprite, sf::RenderStates(c.blend));
            target.display();
            return target.getTexture().copyToImage();
        };
        const sf::Image turned = render(false);
        EXPECT_LE(test::LargestDifference(render(true), turned), 1) << "turned " << c.rotation;
    }
    // The fixture shows the fault it guards against: with an opaque texel on the edge, the
    // clamped reads beyond the sprite smear it over the rectangle's corners.
    sf::Texture edged;
    ASSERT_TRUE(edged.loadFromImage(test::RingedPicture(true)));
    edged.setSmooth(true);
    sf::Sprite sprite(edged);
    sprite.setOrigin(6.f, 5.f);
    sprite.setPosition(20.f, 20.f);
    sprite.setRotation(40.f);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(40, 40));
    target.clear(sf::Color(60, 30, 90));
    target.draw(sprite);
    target.display();
    const sf::Image turned = target.getTexture().copyToImage();
    target.clear(sf::Color(60, 30, 90));
    SpriteBatch batch;
    batch.AddBoxed(sprite, sprite.getTransform(), sf::BlendAlpha);
    batch.Draw(target);
    target.display();
    EXPECT_GT(test::LargestDifference(target.getTexture().copyToImage(), turned), 100);
}

TEST(SpriteBatch, ABoxedRoundSpriteIsDrawnOnlyAroundWhatItsPictureReaches)
{
    // A soft disc in the middle of a larger transparent picture: turned, the box around the
    // whole picture is mostly empty, the square around the disc is all that gives anything.
    sf::Image disc;
    disc.create(24, 24, sf::Color::Transparent);
    for (unsigned int y = 0; y < 24; ++y)
        for (unsigned int x = 0; x < 24; ++x)
        {
            const float d = std::hypot(x + 0.5f - 12.f, y + 0.5f - 12.f);
            if (d < 8.f)
                disc.setPixel(x, y, sf::Color(230, 150, 60, static_cast<sf::Uint8>(255.f - 25.f * d)));
        }
    const float reach = SpriteBatch::Reach(disc);
    EXPECT_GT(reach, 8.f);
    EXPECT_LT(reach, 10.f);
    sf::Image empty;
    empty.create(8, 8, sf::Color::Transparent);
    EXPECT_EQ(SpriteBatch::Reach(empty), 0.f);
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(disc));
    texture.setSmooth(true);

    struct Case
    {
        float rotation;
        sf::Vector2f scale;
        sf::BlendMode blend;
    };
    const Case cases[] = {{30.f, {1.f, 1.f}, sf::BlendAdd}, {-50.f, {1.6f, 1.2f}, sf::BlendAlpha}};
    for (const Case& c : cases)
    {
        sf::Sprite sprite(texture);
        sprite.setOrigin(12.f, 12.f);
        sprite.setPosition(30.3f, 29.6f);
        sprite.setRotation(c.rotation);
        sprite.setScale(c.scale);
        // Light that dims a sprite sampled near its middle and lets all through further out,
        // where the whole box's corners lie: the share stays the whole box's.
        const auto share = [](const sf::Vector2f& at)
        { return std::hypot(at.x - 30.3f, at.y - 29.6f) > 20.f ? 1.f : 0.25f; };
        const auto render = [&](bool boxed, float withReach, bool dimmed)
        {
            sf::RenderTexture target;
            EXPECT_TRUE(target.create(60, 60));
            target.clear(sf::Color(60, 30, 90));
            SpriteBatch batch;
            if (boxed)
                batch.AddBoxed(sprite, sprite.getTransform(), c.blend, 0.f, withReach);
            else
                batch.Add(sprite, sprite.getTransform(), c.blend);
            if (dimmed)
                batch.ScaleLastAlphaEvenly(share);
            batch.Draw(target);
            target.display();
            return target.getTexture().copyToImage();
        };
        const sf::Image turned = render(false, 0.f, false);
        EXPECT_LE(test::LargestDifference(render(true, reach, false), turned), 1) << "turned " << c.rotation;
        EXPECT_LE(test::LargestDifference(render(true, reach, true), render(true, 0.f, true)), 1)
            << "dimmed, turned " << c.rotation;
        // The box is cut down to the square around the reach: too short a reach cuts the disc.
        EXPECT_GT(test::LargestDifference(render(true, 4.f, false), turned), 40) << "turned " << c.rotation;
    }
    // A sprite shrunk to nothing is still queued, so the dimming meant for it leaves the sprite
    // queued before it alone.
    sf::Sprite upright(texture), flat(texture);
    upright.setPosition(10.f, 10.f);
    flat.setRotation(30.f);
    flat.setScale(0.f, 0.f);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(60, 60));
    target.clear(sf::Color::Black);
    SpriteBatch batch;
    batch.Add(upright, sf::BlendAdd);
    batch.AddBoxed(flat, flat.getTransform(), sf::BlendAdd, 0.f, reach);
    batch.ScaleLastAlpha([](const sf::Vector2f&) { return 0.f; });
    batch.Draw(target);
    target.display();
    EXPECT_GT(target.getTexture().copyToImage().getPixel(22, 22).r, 150);
}

TEST(SpriteBatch, ClearAtEdgesAsksForEveryOutermostTexelToBeTransparent)
{
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(test::RingedPicture(false)));
    EXPECT_TRUE(SpriteBatch::ClearAtEdges(texture));
    const sf::Vector2u edges[] = {{5, 0}, {11, 3}, {7, 9}, {0, 8}, {0, 0}};
    for (const sf::Vector2u& at : edges)
    {
        sf::Image image = test::RingedPicture(false);
        image.setPixel(at.x, at.y, sf::Color(0, 0, 0, 1));
        ASSERT_TRUE(texture.loadFromImage(image));
        EXPECT_FALSE(SpriteBatch::ClearAtEdges(texture)) << at.x << "," << at.y;
    }
    EXPECT_FALSE(SpriteBatch::ClearAtEdges(sf::Texture()));
}

TEST(SpriteBatch, UnsmoothedSpritesTakeTheTintingShaderOnlyWhereAllOfADrawStandsOnTexelCentres)
{
    test::PlainTextureOn plain;
    if (!plain.on)
        GTEST_SKIP() << "no shaders here";
    sf::Texture sharp = Filled(sf::Color(200, 90, 40, 180), sf::Color(20, 240, 200, 255));
    sharp.setSmooth(false);
    sf::RenderStates tinting;
    PlainTexture::ApplyModulated(tinting, &sharp, true);
    ASSERT_TRUE(tinting.shader);
    struct Case
    {
        const char* name;
        sf::Vector2f second; // where the second of three sprites stands
        sf::Vector2f scale;
        const sf::Shader* expected;
    };
    const Case cases[] = {{"all on whole pixels", {30.f, 9.f}, {1.f, 1.f}, tinting.shader},
                          {"one between pixels", {30.5f, 9.f}, {1.f, 1.f}, nullptr},
                          {"scaled", {30.f, 9.f}, {1.3f, 1.f}, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto render = [&](bool batched, const sf::Shader** shader)
        {
            sf::RenderTexture target;
            EXPECT_TRUE(target.create(80, 30));
            target.clear(sf::Color(40, 50, 70));
            SpriteBatch batch;
            for (const sf::Vector2f& at : {sf::Vector2f(4.f, 3.f), c.second, sf::Vector2f(55.f, 12.f)})
            {
                sf::Sprite sprite(sharp);
                sprite.setPosition(at);
                sprite.setScale(c.scale);
                sprite.setColor(sf::Color(255, 220, 255, 170));
                if (batched)
                    batch.Add(sprite, sf::BlendAdd);
                else
                    target.draw(sprite, sf::RenderStates(sf::BlendAdd));
            }
            batch.Draw(target, sf::RenderStates(),
                       [&](float, sf::RenderStates& states) { *shader = states.shader; });
            target.display();
            return target.getTexture().copyToImage();
        };
        const sf::Shader* used = reinterpret_cast<const sf::Shader*>(&c); // anything but what is expected
        const sf::Image batched = render(true, &used);
        EXPECT_EQ(used, c.expected);
        const sf::Shader* unused = nullptr;
        EXPECT_EQ(test::DifferingPixels(batched, render(false, &unused)), 0);
    }
}

TEST(SpriteBatch, DimmedEvenlyASpriteTakesTheMeanOfItsCornersShares)
{
    sf::Image white;
    white.create(20, 20, sf::Color::White);
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(white));
    sf::Sprite sprite(texture);
    sprite.setPosition(10.f, 10.f);
    // The share rises from 0.2 at the left edge to 0.6 at the right: a mean of 0.4.
    const auto share = [](const sf::Vector2f& at) { return at.x <= 10.f ? 0.2f : 0.6f; };
    const auto render = [&](bool evenly)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(40, 40));
        target.clear(sf::Color::Black);
        SpriteBatch batch;
        batch.Add(sprite, sf::BlendAdd);
        if (evenly)
            batch.ScaleLastAlphaEvenly(share);
        else
            batch.ScaleLastAlpha(share);
        batch.Draw(target);
        target.display();
        return target.getTexture().copyToImage();
    };
    const sf::Image even = render(true), graded = render(false);
    // Evenly: one level all over (0.4 of white, added over black); graded: darker on the left.
    for (unsigned int x : {10u, 20u, 29u})
        EXPECT_NEAR(even.getPixel(x, 20).r, 102, 1) << x;
    EXPECT_LT(graded.getPixel(10, 20).r, 60);
    EXPECT_GT(graded.getPixel(29, 20).r, 140);
}
