// The swaying layer drawn as slanted strips gives the picture the game's own sway shader gives:
// at rest and at full swing either way, at whole and fractional positions, with the sprite's
// colour, over gaps, and with what would swing in from beyond the edge left empty. Needs a
// display (render textures, shaders).
#include "Effects/SwayingSprite.h"
#include "Effects/AlphaMask.h"
#include "Effects/SwayRows.h"
#include "Effects/WideLoops.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace KV;

namespace
{

// Stems of varied colour and alpha reaching both side edges, with empty rows and columns
// between them; as tall for its width as the game's layer (whose strips bend by as little).
sf::Image Plants()
{
    sf::Image image;
    image.create(210, 480, sf::Color(40, 200, 90, 0));
    for (unsigned y = 0; y < 480; ++y)
        for (unsigned x = 0; x < 210; ++x)
        {
            const bool stem = (x % 37) < 9 || x >= 203 || (y % 41 < 6 && x % 13 < 10);
            // Empty rows above the plants, as the game's picture has its sky.
            if (stem && y % 50 < 44 && y >= 60)
                image.setPixel(x, y,
                               sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(255 - y),
                                         static_cast<sf::Uint8>(x * y),
                                         static_cast<sf::Uint8>(90 + (x + y) % 166)));
        }
    return image;
}

// Pixels where a channel differs by more than `levels`.
int PixelsBeyond(const sf::Image& a, const sf::Image& b, int levels)
{
    int beyond = 0;
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x)
        {
            const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
            beyond += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                                std::abs(p.a - q.a)}) > levels;
        }
    return beyond;
}

// The plants as a smoothed texture and the strips built over them.
struct SwayingPlants
{
    sf::Image picture = Plants();
    sf::Texture texture;
    SwayingSprite sway;

    bool Make()
    {
        if (!texture.loadFromImage(picture))
            return false;
        texture.setSmooth(true);
        sway.Build(AlphaMask(picture));
        return sway.IsBuilt();
    }
};

} // namespace

TEST(SwayingSprite, GivesWhatTheSwayShaderGives)
{
    sf::Shader shader;
    if (!sf::Shader::isAvailable() ||
        !shader.loadFromMemory(test::ReadFile(test::SourceDir() + "/assets/shaders/swinger.fx"),
                               sf::Shader::Fragment))
        GTEST_SKIP() << "no shaders here";
    shader.setUniform("texture", sf::Shader::CurrentTexture);

    SwayingPlants plants;
    ASSERT_TRUE(plants.Make());
    const sf::Texture& texture = plants.texture;
    SwayingSprite& sway = plants.sway;

    const auto render = [&](const sf::Sprite& sprite, float intensity, bool strips)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(280, 540));
        target.clear(sf::Color(20, 30, 70));
        if (strips)
            sway.Draw(target, sprite, intensity * 0.03f * 210.f);
        else
        {
            shader.setUniform("intensity", intensity);
            target.draw(sprite, sf::RenderStates(&shader));
        }
        target.display();
        return target.getTexture().copyToImage();
    };

    struct Case
    {
        const char* what;
        float intensity;
        sf::Vector2f at;
        sf::Color colour;
    } cases[] = {
        {"at rest", 0.f, {35.f, 25.f}, sf::Color::White},
        {"full swing one way", 1.f, {35.f, 25.f}, sf::Color::White},
        {"full swing the other way", -1.f, {35.f, 25.f}, sf::Color::White},
        {"part swing at fractions of a pixel (a shake)", 0.37f, {35.4f, 24.3f}, sf::Color::White},
        {"tinted and faded", -0.81f, {36.f, 25.f}, sf::Color(255, 200, 160, 170)},
    };
    const sf::Image rest = render(sf::Sprite(texture), 0.f, false);
    for (const Case& c : cases)
    {
        sf::Sprite sprite(texture);
        sprite.setPosition(c.at);
        sprite.setColor(c.colour);
        const sf::Image shaded = render(sprite, c.intensity, false);
        const sf::Image strips = render(sprite, c.intensity, true);
        // The two read their texels at places a hair apart (the shift blended along a strip,
        // weights rounded differently): a few colour steps on this picture of sharp texel
        // contrasts, and a whole texel only where a pixel centre sits within a hundredth of a
        // pixel of the picture's edge.
        EXPECT_LE(PixelsBeyond(shaded, strips, 3), 4) << c.what;
        if (c.intensity != 0.f) // the comparison is not between two unswayed pictures
        {
            EXPECT_GT(test::DifferingPixels(strips, rest), 280 * 540 / 20) << c.what;
        }
    }
}

// Worked out on the CPU, the sway's rows are what the strips leave on a transparent texture (its
// colours multiplied by alpha), as the backdrop's cache of the layer holds them: whole, and a
// band of rows stored bottom-up as a render texture keeps them.
TEST(SwayingSprite, RowsWorkedOutOnTheCpuAreWhatTheStripsLeaveOnATransparentTexture)
{
    SwayingPlants plants;
    ASSERT_TRUE(plants.Make());
    const sf::Texture& texture = plants.texture;
    SwayingSprite& sway = plants.sway;
    SwayRows rows;
    rows.Build(plants.picture);
    ASSERT_TRUE(rows.IsBuilt());
    const unsigned int w = 210, h = 480;
    for (const float shift : {0.f, 6.3f, -6.3f, 2.33f, -0.71f})
    {
        SCOPED_TRACE(shift);
        sf::RenderTexture target;
        ASSERT_TRUE(target.create(w, h));
        target.clear(sf::Color::Transparent);
        sway.Draw(target, sf::Sprite(texture), shift);
        target.display();
        const sf::Image strips = target.getTexture().copyToImage();

        std::vector<sf::Uint8> texels(w * h * 4), narrow(texels.size());
        rows.Compose(shift, 0, h, false, false, texels.data());
        // Eight pixels at a time where the processor can, or four: the same texels.
        WideLoops::Use(false);
        rows.Compose(shift, 0, h, false, false, narrow.data());
        WideLoops::Use(true);
        EXPECT_EQ(texels, narrow);
        sf::Image composed;
        composed.create(w, h, texels.data());
        EXPECT_LE(PixelsBeyond(strips, composed, 2), 4);
        if (shift != 0.f)
        {
            EXPECT_GT(test::DifferingPixels(composed, plants.picture), static_cast<int>(w * h / 20));
        }

        // Rows 100 to 260 bottom-up, blue first.
        std::vector<sf::Uint8> band(w * 160 * 4);
        rows.Compose(shift, 100, 260, true, true, band.data());
        int beyond = 0;
        for (unsigned int y = 100; y < 260; ++y)
            for (unsigned int x = 0; x < w; ++x)
            {
                const sf::Uint8* b = band.data() + ((259 - y) * w + x) * 4;
                const sf::Uint8* c = texels.data() + (y * w + x) * 4;
                beyond += b[0] != c[2] || b[1] != c[1] || b[2] != c[0] || b[3] != c[3];
            }
        EXPECT_EQ(beyond, 0);
    }
}
