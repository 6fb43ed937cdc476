// A group of glows kept as masks (each glow's strength in a channel, its colour aside) must add
// the light the glows' own pictures add, whether its shader sums them or the CPU does. Needs a
// display (render texture, shaders).
#include "Effects/GlowGroup.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/WideLoops.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace KV;

namespace
{

// Light of one colour, strongest at (cx, cy), fading softly to nothing as the art's glows do;
// fully transparent texels are black, as the art's are.
sf::Image Glow(sf::Color colour, float cx, float cy)
{
    sf::Image image;
    image.create(90, 60, sf::Color(0, 0, 0, 0));
    for (unsigned y = 0; y < 60; ++y)
        for (unsigned x = 0; x < 90; ++x)
        {
            const float d = std::hypot((x - cx) / 40.f, (y - cy) / 25.f);
            const int a = static_cast<int>(std::pow(std::max(0.f, 1.f - d), 2.2f) * 230.f);
            if (a > 0)
                image.setPixel(x, y, sf::Color(colour.r, colour.g, colour.b, static_cast<sf::Uint8>(a)));
        }
    return image;
}

// Largest difference of any channel between two pictures.
int LargestDifference(const sf::Image& a, const sf::Image& b)
{
    int largest = 0;
    const sf::Uint8* pa = a.getPixelsPtr();
    const sf::Uint8* pb = b.getPixelsPtr();
    for (std::size_t i = 0; i < static_cast<std::size_t>(a.getSize().x) * a.getSize().y * 4; ++i)
        largest = std::max(largest, std::abs(pa[i] - pb[i]));
    return largest;
}

} // namespace

TEST(GlowGroup, MasksAddTheLightThePicturesAdd)
{
    const sf::Color colours[GlowGroup::kGlows] = {
        {77, 153, 255}, {153, 77, 255}, {51, 230, 255}, {255, 99, 241}, {89, 102, 255}};
    std::array<sf::Image, GlowGroup::kGlows> pictures;
    std::array<sf::Texture, GlowGroup::kGlows> textures;
    std::array<sf::Sprite, GlowGroup::kGlows> sprites;
    std::array<const sf::Image*, GlowGroup::kGlows> given{};
    for (int k = 0; k < GlowGroup::kGlows; ++k)
    {
        pictures[k] = Glow(colours[k], 20.f + 12.f * k, 15.f + 7.f * k);
        ASSERT_TRUE(textures[k].loadFromImage(pictures[k]));
        textures[k].setSmooth(true);
        sprites[k].setTexture(textures[k]);
        given[k] = &pictures[k];
    }
    GlowGroup fromPictures, fromMasks, onCpu;
    if (!fromPictures.Init())
        GTEST_SKIP() << "no shader support";
    ASSERT_TRUE(fromMasks.KeepAsMasks(given));
    EXPECT_TRUE(fromMasks.KeepsMasks());
    onCpu.ComposeOnCpu(true);
    ASSERT_TRUE(onCpu.KeepAsMasks(given));

    // `band`: only these rows are drawn (a scissor, as a band of a cache is redrawn).
    const auto render = [&](GlowGroup& group, const std::array<sf::Vector2f, GlowGroup::kGlows>& at,
                            sf::Vector2i band = {0, 120})
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(160, 120));
        target.clear(sf::Color(20, 30, 60, 255));
        std::array<GlowGroup::Glow, GlowGroup::kGlows> glows;
        for (int k = 0; k < GlowGroup::kGlows; ++k)
        {
            sprites[k].setPosition(at[k]);
            glows[k] = {&sprites[k], 60 + 40 * k};
        }
        const bool scissored = band != sf::Vector2i(0, 120);
        if (scissored)
        {
            EXPECT_TRUE(OpaqueDraw::SetScissor(target, 0, 120 - band.y, 160, band.y - band.x));
        }
        group.Draw(target, glows);
        if (scissored)
            OpaqueDraw::ClearScissor(target);
        target.display();
        return target.getTexture().copyToImage();
    };
    // Standing together on whole pixels (the backdrop at rest), apart on whole pixels (shaking
    // under a software renderer) and apart by fractions of a pixel (shaking, each glow by its
    // own share); together across the target's corner, and in a band of rows.
    const std::array<sf::Vector2f, GlowGroup::kGlows> together = {
        {{30.f, 20.f}, {30.f, 20.f}, {30.f, 20.f}, {30.f, 20.f}, {30.f, 20.f}}};
    const std::array<sf::Vector2f, GlowGroup::kGlows> apartOnPixels = {
        {{30.f, 22.f}, {32.f, 23.f}, {33.f, 25.f}, {35.f, 27.f}, {36.f, 29.f}}};
    const std::array<sf::Vector2f, GlowGroup::kGlows> apart = {
        {{30.4f, 21.7f}, {31.8f, 23.4f}, {33.2f, 25.1f}, {34.6f, 26.8f}, {36.f, 28.5f}}};
    const std::array<sf::Vector2f, GlowGroup::kGlows> overCorner = {
        {{-35.f, 75.f}, {-35.f, 75.f}, {-35.f, 75.f}, {-35.f, 75.f}, {-35.f, 75.f}}};
    const std::array<sf::Vector2f, GlowGroup::kGlows> apartOverEdge = {
        {{100.f, -20.f}, {104.f, -18.f}, {108.f, -16.f}, {112.f, -14.f}, {116.f, -12.f}}};
    EXPECT_EQ(test::DifferingPixels(render(fromPictures, together), render(fromMasks, together)), 0);
    EXPECT_EQ(test::DifferingPixels(render(fromPictures, apartOnPixels), render(fromMasks, apartOnPixels)), 0);
    // Apart, filtering mixes a visible texel with a transparent black one at a glow's rim: the
    // picture's own colour darkens there and a mask's does not, where the light is too faint
    // for that to show by more than a level.
    EXPECT_LE(LargestDifference(render(fromPictures, apart), render(fromMasks, apart)), 1);
    const sf::Image lit = render(fromMasks, apart);
    EXPECT_NE(lit.getPixel(70, 50), sf::Color(20, 30, 60, 255)) << "the glows add light";

    // Summed on the CPU: the shader's sum, up to its floating-point rounding of a level (between
    // pixels the masks' shader draws instead).
    struct Case
    {
        const char* name;
        const std::array<sf::Vector2f, GlowGroup::kGlows>* at;
        sf::Vector2i band;
    };
    const Case cases[] = {{"together", &together, {0, 120}},
                          {"apart on pixels", &apartOnPixels, {0, 120}},
                          {"apart", &apart, {0, 120}},
                          {"over the corner", &overCorner, {0, 120}},
                          {"over the edge", &apartOverEdge, {0, 120}},
                          {"a band", &together, {37, 71}},
                          {"a band apart", &apartOnPixels, {0, 40}}};
    for (const Case& c : cases)
    {
        const sf::Image shaded = render(fromPictures, *c.at, c.band);
        const sf::Image summed = render(onCpu, *c.at, c.band);
        EXPECT_LE(LargestDifference(shaded, summed), 1) << c.name;
        EXPECT_LE(test::DifferingPixels(shaded, summed), 160 * 120 / 100) << c.name;
        // The band's rows only: outside it the target is as it was cleared.
        if (c.band.x > 0)
        {
            EXPECT_EQ(summed.getPixel(70, static_cast<unsigned int>(c.band.x - 1)),
                      sf::Color(20, 30, 60, 255))
                << c.name;
        }
    }

    // Added to texels worked out on the CPU (the composed backdrop's rows): exactly what laying
    // the light picture over them gives, whichever order the rows and channels come in, bright
    // channels held at 255.
    sf::Image base;
    base.create(160, 120);
    for (unsigned int y = 0; y < 120; ++y)
        for (unsigned int x = 0; x < 160; ++x)
            base.setPixel(x, y,
                          sf::Color(static_cast<sf::Uint8>(x * 3 % 256), static_cast<sf::Uint8>(40 + y),
                                    static_cast<sf::Uint8>(200 + (x + y) % 56), 255));
    sf::Texture baseTexture;
    ASSERT_TRUE(baseTexture.loadFromImage(base));
    const auto glowsAt = [&](const std::array<sf::Vector2f, GlowGroup::kGlows>& at)
    {
        std::array<GlowGroup::Glow, GlowGroup::kGlows> glows;
        for (int k = 0; k < GlowGroup::kGlows; ++k)
        {
            sprites[k].setPosition(at[k]);
            glows[k] = {&sprites[k], 60 + 40 * k};
        }
        return glows;
    };
    const auto laid = [&](const std::array<sf::Vector2f, GlowGroup::kGlows>& at, sf::Vector2i band)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(160, 120));
        target.draw(sf::Sprite(baseTexture), sf::RenderStates(sf::BlendNone));
        EXPECT_TRUE(OpaqueDraw::SetScissor(target, 0, 120 - band.y, 160, band.y - band.x));
        onCpu.Draw(target, glowsAt(at));
        OpaqueDraw::ClearScissor(target);
        target.display();
        return target.getTexture().copyToImage();
    };
    const auto added = [&](const std::array<sf::Vector2f, GlowGroup::kGlows>& at, sf::Vector2i band,
                           bool bottomUp, bool bgra)
    {
        const int rows = band.y - band.x;
        // Where channel `channel` (red, green, blue, alpha) of texel `x` of the given row lies.
        const auto texel = [&](int row, unsigned int x, int channel)
        {
            const int c = bgra && channel != 1 && channel != 3 ? 2 - channel : channel;
            return static_cast<std::size_t>(row) * 160 * 4 + x * 4 + static_cast<std::size_t>(c);
        };
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(rows) * 160 * 4);
        const sf::Uint8* from = base.getPixelsPtr();
        for (int row = 0; row < rows; ++row)
        {
            const int y = bottomUp ? band.y - 1 - row : band.x + row;
            for (unsigned int x = 0; x < 160; ++x)
                for (int channel = 0; channel < 4; ++channel)
                    texels[texel(row, x, channel)] =
                        from[(static_cast<std::size_t>(y) * 160 + x) * 4 + channel];
        }
        EXPECT_TRUE(
            onCpu.AddLight(glowsAt(at), sf::IntRect(0, band.x, 160, rows), bottomUp, bgra, texels.data()));
        sf::Image result = base;
        for (int row = 0; row < rows; ++row)
        {
            const int y = bottomUp ? band.y - 1 - row : band.x + row;
            for (unsigned int x = 0; x < 160; ++x)
                result.setPixel(x, static_cast<unsigned int>(y),
                                sf::Color(texels[texel(row, x, 0)], texels[texel(row, x, 1)],
                                          texels[texel(row, x, 2)], texels[texel(row, x, 3)]));
        }
        return result;
    };
    for (const Case& c : cases)
    {
        if (c.at == &apart)
            continue;
        const sf::Image expected = laid(*c.at, c.band);
        // The light summed eight texels at a time where the processor can, or four: the same.
        const sf::Image wide = added(*c.at, c.band, false, true);
        WideLoops::Use(false);
        const sf::Image narrow = added(*c.at, c.band, false, true);
        WideLoops::Use(true);
        EXPECT_EQ(test::DifferingPixels(wide, narrow), 0) << c.name;
        for (const bool bottomUp : {false, true})
            for (const bool bgra : {false, true})
                EXPECT_EQ(test::DifferingPixels(expected, added(*c.at, c.band, bottomUp, bgra)), 0)
                    << c.name << (bottomUp ? ", bottom row first" : "") << (bgra ? ", blue first" : "");
    }
    EXPECT_GT(test::DifferingPixels(base, laid(together, {0, 120})), 1000) << "the light shows";
    // Between pixels the light cannot be worked out so: nothing is added, and the caller hears.
    std::vector<std::uint8_t> untouched(160 * 120 * 4, 7);
    EXPECT_FALSE(onCpu.AddLight(glowsAt(apart), sf::IntRect(0, 0, 160, 120), false, false, untouched.data()));
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](std::uint8_t v) { return v == 7; }));

    fromMasks.ReleaseMasks();
    EXPECT_FALSE(fromMasks.KeepsMasks());
}

TEST(GlowGroup, KeepsNoMasksForPicturesOfSeveralColoursOrSizes)
{
    std::array<sf::Image, GlowGroup::kGlows> pictures;
    std::array<const sf::Image*, GlowGroup::kGlows> given{};
    for (int k = 0; k < GlowGroup::kGlows; ++k)
    {
        pictures[k] = Glow(sf::Color(200, 100, 50), 40.f, 30.f);
        given[k] = &pictures[k];
    }
    GlowGroup group;
    if (!group.Init())
        GTEST_SKIP() << "no shader support";
    // Within a level of one colour still counts as one colour (the art's rounding).
    pictures[1].setPixel(40, 30, sf::Color(201, 99, 50, 200));
    EXPECT_TRUE(group.KeepAsMasks(given));

    pictures[2].setPixel(41, 30, sf::Color(203, 100, 50, 200));
    EXPECT_FALSE(group.KeepAsMasks(given));
    EXPECT_FALSE(group.KeepsMasks());

    pictures[2] = Glow(sf::Color(200, 100, 50), 40.f, 30.f);
    pictures[3].create(91, 60, sf::Color(200, 100, 50, 10));
    EXPECT_FALSE(group.KeepAsMasks(given));
}
