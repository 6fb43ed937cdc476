// The cache of slowly moving layers: the texture holds exactly what drawing the layers gives
// (bands of any height, blended and shaded layers alike), it catches up one band at a time
// once the value has moved by a visible step, and it starts over when released, invalidated
// or resized. Needs a display (render textures, shaders).
#include "Effects/BandCache.h"
#include "Effects/SparseSprite.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace KV;

namespace
{

// Reads the picture shifted sideways by `shift` (in texture widths), like the sway.
const char* const kShiftShader = R"(
uniform sampler2D texture;
uniform float shift;
void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    uv.x += shift;
    gl_FragColor = texture2D(texture, uv) * gl_Color;
}
)";

sf::Image Pattern(unsigned w, unsigned h, sf::Uint8 alpha)
{
    sf::Image image;
    image.create(w, h, sf::Color(0, 0, 0, 0));
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            if ((x / 5 + y / 7) % 3 != 0)
                image.setPixel(
                    x, y, sf::Color(static_cast<sf::Uint8>(x * 3), static_cast<sf::Uint8>(y * 2), 90, alpha));
    return image;
}

struct Layers
{
    sf::Texture back, middle;
    sf::Shader shader;
    bool shaded = false;

    Layers()
    {
        back.loadFromImage(Pattern(360, 300, 255));
        back.setSmooth(true);
        middle.loadFromImage(Pattern(120, 90, 160));
        middle.setSmooth(true);
        if (sf::Shader::isAvailable() && shader.loadFromMemory(kShiftShader, sf::Shader::Fragment))
        {
            shader.setUniform("texture", sf::Shader::CurrentTexture);
            shaded = true;
        }
    }

    // A turning opaque back layer, a blended one drifting at fractions of a pixel, an additive
    // one and a shaded one: the kinds of layer the backgrounds keep in such a cache.
    void Draw(sf::RenderTarget& target, float t)
    {
        sf::Sprite turning(back);
        turning.setOrigin(180.f, 150.f);
        turning.setPosition(160.f, 125.f);
        turning.setRotation(3.f * std::sin(t));
        target.draw(turning, sf::RenderStates(sf::BlendNone));
        sf::Sprite drifting(middle);
        drifting.setPosition(40.f + 7.3f * t, 33.7f);
        target.draw(drifting);
        drifting.setPosition(150.f, 120.f - 5.f * t);
        target.draw(drifting, sf::RenderStates(sf::BlendAdd));
        if (shaded)
        {
            shader.setUniform("shift", 0.05f * t);
            sf::Sprite swaying(middle);
            swaying.setPosition(190.f, 20.f);
            target.draw(swaying, sf::RenderStates(&shader));
        }
    }

    sf::Image Direct(float t)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(320, 250));
        target.clear(sf::Color::Black);
        Draw(target, t);
        target.display();
        return target.getTexture().copyToImage();
    }
};

} // namespace

TEST(BandCache, HoldsExactlyWhatTheLayersDrawAndCatchesUpAFewBandsAtATime)
{
    Layers layers;
    float t = 0.4f;
    const auto draw = [&](sf::RenderTarget& target) { layers.Draw(target, t); };
    const float speed = 20.f; // pixels per unit of t, at most (the turn's corners)

    BandCache cache;
    cache.Configure(7, 0.5f, 2); // 7 bands of 36 rows: the last one shorter
    EXPECT_EQ(cache.Texture(), nullptr);
    ASSERT_TRUE(cache.Refresh({320, 250}, t, speed, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 7u); // new: every band at once
    ASSERT_NE(cache.Texture(), nullptr);
    EXPECT_EQ(test::DifferingPixels(cache.Texture()->copyToImage(), layers.Direct(t)), 0);

    // Less than the visible step: nothing is drawn again (the picture lags by 0.4 pixels).
    t += 0.02f;
    ASSERT_TRUE(cache.Refresh({320, 250}, t, speed, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 0u);

    // A visible step: two bands a refresh until all seven have caught up, then none.
    t += 0.1f;
    const unsigned expected[] = {2, 2, 2, 1, 0};
    for (unsigned drawn : expected)
    {
        ASSERT_TRUE(cache.Refresh({320, 250}, t, speed, draw, sf::Color::Black));
        EXPECT_EQ(cache.BandsDrawnLastRefresh(), drawn);
        if (drawn == 2) // the bands not yet redrawn still show the old picture
        {
            EXPECT_GT(test::DifferingPixels(cache.Texture()->copyToImage(), layers.Direct(t)), 0);
        }
    }
    EXPECT_EQ(test::DifferingPixels(cache.Texture()->copyToImage(), layers.Direct(t)), 0);

    // Invalidated (an input jumped): every band at once, whatever the value.
    t += 0.01f;
    cache.Invalidate();
    ASSERT_TRUE(cache.Refresh({320, 250}, t, speed, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 7u);
    EXPECT_EQ(test::DifferingPixels(cache.Texture()->copyToImage(), layers.Direct(t)), 0);

    // Released (the screen is hidden), or asked for another size: filled whole again.
    cache.Release();
    EXPECT_EQ(cache.Texture(), nullptr);
    ASSERT_TRUE(cache.Refresh({320, 250}, t, speed, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 7u);
    ASSERT_TRUE(cache.Refresh({200, 100}, t, speed, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 7u);
    EXPECT_EQ(cache.Texture()->getSize(), sf::Vector2u(200, 100));
    EXPECT_FALSE(cache.Refresh({0, 0}, t, speed, draw));
}

TEST(BandCache, ABandStartsOverFromTheClearColour)
{
    // A blended layer that moves: without starting the band over, its old place would stay.
    sf::Image white;
    white.create(20, 20, sf::Color(255, 255, 255, 128));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(white));
    float x = 10.f;
    const auto draw = [&](sf::RenderTarget& target)
    {
        sf::Sprite sprite(texture);
        sprite.setPosition(x, 10.f);
        target.draw(sprite);
    };
    BandCache cache;
    cache.Configure(2, 0.5f, 2);
    ASSERT_TRUE(cache.Refresh({100, 40}, 0.f, 1.f, draw));
    x = 60.f;
    ASSERT_TRUE(cache.Refresh({100, 40}, 50.f, 1.f, draw));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 2u);
    const sf::Image got = cache.Texture()->copyToImage();
    EXPECT_EQ(got.getPixel(15, 15), sf::Color::Transparent);
    EXPECT_EQ(got.getPixel(65, 15).a, 128);
}

TEST(BandCache, WithoutAStepEveryChangeRedrawsOneBandARefreshInTurn)
{
    // The lower rate of the arcade backdrop under a software renderer: with no step, every
    // change redraws one band a refresh, the stalest first (two halves here).
    Layers layers;
    float t = 0.2f;
    const auto draw = [&](sf::RenderTarget& target) { layers.Draw(target, t); };
    BandCache cache;
    cache.Configure(2, 0.f, 1);
    ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 2u);
    t = 0.21f; // the slightest change: one half
    ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 1u);
    EXPECT_GT(test::DifferingPixels(cache.Texture()->copyToImage(), layers.Direct(t)), 0);
    // Standing still: the other half catches up, then nothing is drawn.
    ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 1u);
    EXPECT_EQ(test::DifferingPixels(cache.Texture()->copyToImage(), layers.Direct(t)), 0);
    ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 0u);
}

TEST(BandCache, BandsMeetWhereTheCallerSays)
{
    // Three bands meeting at rows 40 and 200 of 250: a change redraws the top band alone, rows
    // 0 to 39 exactly; edges that do not fit fall back to bands of equal height.
    Layers layers;
    float t = 0.2f;
    const auto draw = [&](sf::RenderTarget& target) { layers.Draw(target, t); };
    const auto changedRows = [](const sf::Image& a, const sf::Image& b)
    {
        std::vector<unsigned int> rows;
        for (unsigned int y = 0; y < a.getSize().y; ++y)
            for (unsigned int x = 0; x < a.getSize().x; ++x)
                if (a.getPixel(x, y) != b.getPixel(x, y))
                {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    struct Case
    {
        std::vector<unsigned int> edges;
        unsigned int firstBandRows;
    };
    const Case cases[] = {{{40, 200}, 40}, {{200, 40}, 84}, {{40, 250}, 84}, {{40}, 84}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.edges.size() > 1 ? c.edges[1] : 0);
        t = 0.2f;
        BandCache cache;
        cache.Configure(3, 0.f, 1);
        cache.SetBandEdges(c.edges);
        ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
        const sf::Image before = cache.Texture()->copyToImage();
        t = 1.2f;
        ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
        EXPECT_EQ(cache.BandsDrawnLastRefresh(), 1u);
        const std::vector<unsigned int> rows = changedRows(before, cache.Texture()->copyToImage());
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), 0u);
        EXPECT_EQ(rows.back(), c.firstBandRows - 1);
        EXPECT_EQ(rows.size(), c.firstBandRows);
    }
}

TEST(BandCache, BandsThatMoveLessAreRedrawnLess)
{
    // Rates per band: a band whose picture moves at a tenth of the rate lags a tenth as far.
    // Rates that are not one per band leave every band moving alike.
    Layers layers;
    float t = 0.2f;
    const auto draw = [&](sf::RenderTarget& target) { layers.Draw(target, t); };
    struct Case
    {
        std::vector<float> rates;
        unsigned int drawnAfterOneStep, drawnAfterTenSteps;
    };
    const Case cases[] = {{{1.f, 0.1f}, 1, 2}, {{0.1f, 0.1f}, 0, 2}, {{1.f}, 2, 2}, {{}, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rates.size());
        t = 0.2f;
        BandCache cache;
        cache.Configure(2, 0.5f, 2);
        cache.SetBandRates(c.rates);
        ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
        t += 0.6f; // a visible step at the full rate
        ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
        EXPECT_EQ(cache.BandsDrawnLastRefresh(), c.drawnAfterOneStep);
        t += 6.f; // a visible step at a tenth of it
        ASSERT_TRUE(cache.Refresh({320, 250}, t, 1.f, draw, sf::Color::Black));
        EXPECT_EQ(cache.BandsDrawnLastRefresh(), c.drawnAfterTenSteps);
        EXPECT_EQ(test::DifferingPixels(cache.Texture()->copyToImage(), layers.Direct(t)), 0);
    }
}

TEST(BandCache, ALayerComposedOnTransparencyLiesOverTheFrameAsItselfWould)
{
    // Two overlapping blended sprites kept in a transparent cache of their own texels, laid over
    // a frame at a whole-pixel offset (whole, and through the tiles that hold them), against
    // drawing them there.
    Layers layers;
    const auto sprites = [&](sf::RenderTarget& target, const sf::Vector2f& at)
    {
        sf::Sprite first(layers.middle);
        first.setPosition(at + sf::Vector2f(3.f, 2.f));
        target.draw(first);
        sf::Sprite second(layers.middle);
        second.setColor(sf::Color(255, 255, 255, 200));
        second.setPosition(at + sf::Vector2f(23.5f, 21.25f));
        target.draw(second);
    };
    const sf::Vector2f at(41.f, 17.f);
    sf::RenderTexture frame;
    ASSERT_TRUE(frame.create(320, 250));
    frame.clear(sf::Color::Black);
    layers.Draw(frame, 0.3f);
    sprites(frame, at);
    frame.display();
    const sf::Image direct = frame.getTexture().copyToImage();

    BandCache cache;
    cache.Configure(3, 0.5f, 1);
    ASSERT_TRUE(cache.Refresh({200, 160}, 0.f, 1.f, [&](sf::RenderTarget& t) { sprites(t, {}); }));
    SparseSprite whole, tiles;
    tiles.Build(*cache.Texture(), 16);
    ASSERT_LT(tiles.Coverage(), 0.9f);
    struct Case
    {
        SparseSprite* through;
        bool plainShader; // as under a software renderer
    };
    for (const Case& c : {Case{&whole, false}, Case{&tiles, false}, Case{&tiles, true}})
    {
        SCOPED_TRACE(std::string(c.through == &whole ? "whole" : "tiles") + (c.plainShader ? ", plain" : ""));
        std::unique_ptr<test::PlainTextureOn> plain;
        if (c.plainShader)
            plain = std::make_unique<test::PlainTextureOn>();
        frame.clear(sf::Color::Black);
        layers.Draw(frame, 0.3f);
        sf::Sprite placed;
        placed.setOrigin(5.f, 4.f);
        placed.setPosition(at + sf::Vector2f(5.f, 4.f));
        cache.DrawOver(frame, *c.through, placed);
        frame.display();
        // The colour is rounded once more on its way through the cache: a level at most.
        EXPECT_LE(test::LargestDifference(frame.getTexture().copyToImage(), direct), 1);
    }
}
