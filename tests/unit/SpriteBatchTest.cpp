// Batched sprites must give exactly the pixels of drawing each sprite in turn, in fewer draws.
// Needs a display (render texture).
#include "Effects/SpriteBatch.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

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
sf::Image Render(const std::vector<Placed>& sprites, SpriteBatch* batch, sf::Shader* shader = nullptr)
{
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(140, 40));
    target.clear(sf::Color(40, 50, 70));
    for (const Placed& p : sprites)
    {
        sf::Sprite sprite(*p.texture);
        sprite.setPosition(p.at);
        sprite.setScale(1.3f, 1.1f);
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
}
