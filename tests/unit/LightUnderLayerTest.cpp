// Light added beneath a translucent layer, drawn after the layer instead: the frame must be
// what drawing it beneath gives, also where the light saturates a channel before the layer
// dims it. Needs a display (render textures).
#include "Effects/LightUnderLayer.h"
#include "Effects/LinearPath.h"
#include "Effects/ShadeMap.h"
#include "Effects/SpriteBatch.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace KV;

namespace
{

constexpr unsigned int kWidth = 1280, kHeight = 800;

// The menu's vignette: near black, clear in the middle, its alpha rising smoothly towards the
// edges (up to 217).
sf::Image Layer()
{
    sf::Image image;
    image.create(kWidth, kHeight);
    for (unsigned int y = 0; y < kHeight; ++y)
        for (unsigned int x = 0; x < kWidth; ++x)
        {
            const float dx = (x - kWidth / 2.f) / (kWidth / 2.f), dy = (y - kHeight / 2.f) / (kHeight / 2.f);
            const float d = std::sqrt(dx * dx * 0.85f + dy * dy);
            const float a = std::pow(std::min(1.f, std::max(0.f, (d - 0.55f) / 0.75f)), 1.6f) * 0.85f;
            image.setPixel(x, y, sf::Color(0, 0, 8, static_cast<sf::Uint8>(std::lround(a * 255.f))));
        }
    return image;
}

// A bright picture below, its blue close to saturation.
sf::Image Below()
{
    sf::Image image;
    image.create(kWidth, kHeight);
    for (unsigned int y = 0; y < kHeight; ++y)
        for (unsigned int x = 0; x < kWidth; ++x)
            image.setPixel(
                x, y, sf::Color(static_cast<sf::Uint8>(40 + x / 4), static_cast<sf::Uint8>(90 + y / 2), 215));
    return image;
}

// A soft mote as large as the menu's: white, its alpha falling off from the middle.
sf::Image Mote()
{
    sf::Image image;
    image.create(64, 64);
    for (unsigned int y = 0; y < 64; ++y)
        for (unsigned int x = 0; x < 64; ++x)
        {
            const float d = std::hypot(x - 31.5f, y - 31.5f) / 32.f;
            image.setPixel(x, y,
                           sf::Color(255, 255, 255, static_cast<sf::Uint8>(255.f * std::max(0.f, 1.f - d))));
        }
    return image;
}

int LargestDifference(const sf::Image& a, const sf::Image& b)
{
    int largest = 0;
    for (unsigned int y = 0; y < a.getSize().y; ++y)
        for (unsigned int x = 0; x < a.getSize().x; ++x)
        {
            const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
            largest = std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return largest;
}

} // namespace

TEST(ShadeMap, GivesTheLightLetThroughBetweenItsSamplesAndUpToTheEdges)
{
    ShadeMap unbuilt;
    EXPECT_EQ(unbuilt.LightAt({3.f, 3.f}), 1.f);

    // Alpha 6 x across a picture whose width is no multiple of the step: linear, so the
    // interpolation between samples (the last one at the far edge) is exact everywhere.
    sf::Image picture;
    picture.create(40, 20);
    for (unsigned int y = 0; y < 20; ++y)
        for (unsigned int x = 0; x < 40; ++x)
            picture.setPixel(x, y, sf::Color(0, 0, 0, static_cast<sf::Uint8>(6 * x)));
    ShadeMap map;
    map.Build(picture, 16);
    ASSERT_TRUE(map.IsBuilt());
    const struct
    {
        float x, y;
        unsigned int texel; // whose alpha the answer is
    } cases[] = {{0.5f, 0.5f, 0},  {5.5f, 10.f, 5},  {16.5f, 3.f, 16}, {20.5f, 19.f, 20},
                 {33.5f, 7.f, 33}, {39.5f, 0.f, 39}, {-12.f, 5.f, 0},  {100.f, 30.f, 39}};
    for (const auto& c : cases)
        EXPECT_NEAR(map.LightAt({c.x, c.y}), 1.f - 6.f * c.texel / 255.f, 1e-4f) << c.x << "," << c.y;
}

namespace
{

// With `premultiplied` the layer is stored with its colours multiplied by alpha, as the game
// stores the vignette under a software renderer; with `keptLift` the lift is drawn from a
// picture kept of it (KeepLiftPicture), as it is there.
void CheckLightAfterTheLayer(bool premultiplied, bool keptLift)
{
    sf::Texture below, layer, mote;
    ASSERT_TRUE(below.loadFromImage(Below()));
    const sf::Image layerPicture = Layer();
    ASSERT_TRUE(
        layer.loadFromImage(premultiplied ? SparseSprite::Premultiplied(layerPicture) : layerPicture));
    ASSERT_TRUE(mote.loadFromImage(Mote()));
    mote.setSmooth(true);
    SparseSprite tiles;
    tiles.Build(layer, 32);
    tiles.SetPremultiplied(premultiplied);
    ASSERT_TRUE(tiles.IsBuilt());
    ShadeMap shade;
    shade.Build(layerPicture);
    LightUnderLayer light;
    ASSERT_TRUE(light.Build(shade));
    struct LinearPathFor
    {
        explicit LinearPathFor(bool on) { LinearPath::Enable(on); }
        ~LinearPathFor() { LinearPath::Enable(false); }
    } linear(keptLift);
    ASSERT_EQ(light.KeepLiftPicture(layer), keptLift);

    // Motes as bright as the menu's, overlapping and turned, in the middle, at the edges and
    // past a corner; they saturate the blue channel.
    struct Placed
    {
        sf::Vector2f at;
        float scale, rotation;
        sf::Uint8 alpha;
    };
    const std::vector<Placed> motes = {{{60.f, 50.f}, 1.f, 30.f, 90},   {{80.f, 70.f}, 0.8f, 0.f, 90},
                                       {{640.f, 400.f}, 1.f, 10.f, 90}, {{700.f, 760.f}, 1.f, 45.f, 90},
                                       {{715.f, 770.f}, 0.7f, 0.f, 90}, {{1270.f, 795.f}, 1.f, 0.f, 90},
                                       {{20.f, 420.f}, 0.6f, 70.f, 40}};
    std::vector<sf::Sprite> sprites;
    std::vector<sf::FloatRect> bounds;
    for (const Placed& p : motes)
    {
        sf::Sprite s(mote);
        s.setOrigin(32.f, 32.f);
        s.setPosition(p.at);
        s.setScale(p.scale, p.scale);
        s.setRotation(p.rotation);
        s.setColor(sf::Color(255, 255, 255, p.alpha));
        sprites.push_back(s);
        bounds.push_back(s.getGlobalBounds());
    }
    const sf::Sprite layerSprite(layer);

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(kWidth, kHeight));
    const auto frame = [&](bool after, bool lift)
    {
        target.clear();
        target.draw(sf::Sprite(below), sf::RenderStates(sf::BlendNone));
        if (!after)
        {
            for (const sf::Sprite& s : sprites)
                target.draw(s, sf::RenderStates(sf::BlendAdd));
            tiles.Draw(target, layerSprite);
        }
        else
        {
            tiles.Draw(target, layerSprite);
            const bool lifted = lift && light.Lift(target, tiles, layerSprite, bounds);
            SpriteBatch batch;
            for (const sf::Sprite& s : sprites)
            {
                batch.Add(s, sf::BlendAdd);
                batch.ScaleLastAlpha([&](const sf::Vector2f& at) { return light.ShareAt(layerSprite, at); });
            }
            batch.Draw(target);
            if (lifted)
                light.Drop(target, tiles, layerSprite);
        }
        target.display();
        return target.getTexture().copyToImage();
    };

    const sf::Image beneath = frame(false, false);
    const sf::Image after = frame(true, true);
    EXPECT_LE(LargestDifference(beneath, after), 4);
    // Away from the motes the lift and the drop cancel exactly.
    int awayDiffering = 0;
    for (unsigned int y = 0; y < kHeight; ++y)
        for (unsigned int x = 0; x < kWidth; ++x)
        {
            const sf::Vector2f centre(x + 0.5f, y + 0.5f);
            const bool nearMote = std::any_of(bounds.begin(), bounds.end(),
                                              [&](const sf::FloatRect& b) { return b.contains(centre); });
            awayDiffering += !nearMote && beneath.getPixel(x, y) != after.getPixel(x, y);
        }
    EXPECT_EQ(awayDiffering, 0);
    // The fixture does saturate under the layer: without the lift the light comes out brighter.
    EXPECT_GT(LargestDifference(beneath, frame(true, false)), 20);
}

} // namespace

TEST(LightUnderLayer, LightDrawnAfterTheComposedLayerGivesTheFrameDrawnBeneathIt)
{
    CheckLightAfterTheLayer(false, false);
    {
        SCOPED_TRACE("premultiplied layer");
        CheckLightAfterTheLayer(true, false);
    }
    {
        SCOPED_TRACE("premultiplied layer, its lift kept as a picture");
        CheckLightAfterTheLayer(true, true);
    }
}
