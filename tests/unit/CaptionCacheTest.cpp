// The HUD's cached captions: laid over a frame they give the frame their labels draw (shadows
// and overlapping captions included, each pixel laid over once), they are drawn again only
// when a label changes, and an offset of whole pixels moves them as moving the labels would.
// Needs a display (render textures, shaders) and the system's DejaVu font.
#include "Effects/CaptionCache.h"
#include "Effects/LinearPath.h"
#include "TestSupport.h"
#include "screens/StarShape.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace KV;

namespace
{

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

sf::Text Label(const sf::Font& font, const std::string& text, unsigned int size, sf::Vector2f at,
               sf::Color colour)
{
    sf::Text label(text, font, size);
    label.setPosition(at);
    label.setFillColor(colour);
    return label;
}

// A shadowed caption (the shadow first, as the HUD draws them).
void Caption(std::vector<sf::Text>& labels, const sf::Font& font, const std::string& text, unsigned int size,
             sf::Vector2f at, sf::Color colour)
{
    labels.push_back(Label(font, text, size, at + sf::Vector2f(3.f, 3.f), sf::Color(0, 0, 0, 170)));
    labels.push_back(Label(font, text, size, at, colour));
}

// A frame with something to blend over: every pixel a different colour.
sf::Texture Backdrop()
{
    sf::Image image;
    image.create(320, 200);
    for (unsigned y = 0; y < 200; ++y)
        for (unsigned x = 0; x < 320; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 3 / 4), static_cast<sf::Uint8>(y),
                                     static_cast<sf::Uint8>((x + y) % 256)));
    sf::Texture texture;
    texture.loadFromImage(image);
    return texture;
}

struct Frame
{
    sf::Texture backdrop = Backdrop();
    sf::RenderTexture target;

    Frame()
    {
        EXPECT_TRUE(target.create(320, 200));
        LinearPath::Prepare(target);
    }
    sf::Image Draw(const std::function<void(sf::RenderTarget&)>& over)
    {
        target.clear();
        target.draw(sf::Sprite(backdrop), sf::RenderStates(sf::BlendNone));
        over(target);
        target.display();
        return target.getTexture().copyToImage();
    }
    sf::Image Direct(const std::vector<sf::Text>& labels, sf::Vector2f moved = {})
    {
        return Draw(
            [&](sf::RenderTarget& t)
            {
                for (sf::Text label : labels)
                {
                    label.move(moved);
                    t.draw(label);
                }
            });
    }
    sf::Image Cached(const CaptionCache& cache, sf::Vector2i offset = {})
    {
        return Draw([&](sf::RenderTarget& t) { cache.Draw(t, offset); });
    }
};

} // namespace

TEST(CaptionCache, LaidOverAFrameTheCachedCaptionsGiveTheFrameTheirLabelsDraw)
{
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(kFont));
    std::vector<sf::Text> labels;
    Caption(labels, font, "SCORE", 40, {20.f, 10.f}, sf::Color::White);
    // Between pixels, translucent and tinted, and close enough to the score for its shadow to
    // run into the score's glyphs: their areas overlap.
    Caption(labels, font, "00012345", 28, {30.4f, 38.7f}, sf::Color(255, 220, 90, 200));
    Caption(labels, font, "Time 58", 30, {170.f, 120.f}, sf::Color(120, 200, 255));

    // As under a software renderer (BGRA textures, the plain shader, Mesa's loops) and as a
    // graphics card would draw it.
    for (const bool fast : {true, false})
    {
        SCOPED_TRACE(fast ? "fast path" : "usual way");
        LinearPath::Enable(fast);
        test::PlainTextureOn plain;
        Frame frame;
        CaptionCache cache;
        ASSERT_TRUE(cache.Refresh(labels));
        // The two upper captions overlap and were joined; the third stands apart.
        EXPECT_EQ(cache.Areas().size(), 2u);
        const sf::Image direct = frame.Direct(labels);
        // Within a level or two where one label's edge falls over another's: the cache rounds
        // their blend once more.
        EXPECT_LE(test::LargestDifference(direct, frame.Cached(cache)), 2);
        // The fixture shows a difference where there is one: without the captions, or with
        // them laid over twice, the frame is far off.
        EXPECT_GT(test::LargestDifference(direct, frame.Draw([](sf::RenderTarget&) {})), 100);
        EXPECT_GT(test::LargestDifference(direct, frame.Draw(
                                                      [&](sf::RenderTarget& t)
                                                      {
                                                          cache.Draw(t);
                                                          cache.Draw(t);
                                                      })),
                  20);
    }
    LinearPath::Enable(false);
}

TEST(CaptionCache, ShapesKeptAfterTheCaptionsGiveTheFrameTheyDrawAndAreDrawnAgainWhenTheyChange)
{
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(kFont));
    LinearPath::Enable(true);
    test::PlainTextureOn plain;
    Frame frame;
    std::vector<sf::Text> labels;
    Caption(labels, font, "Best 1200", 24, {20.f, 150.f}, sf::Color(255, 218, 47));
    // A row of three stars as the level selection draws them, between pixels: the fills, then
    // the outlines over them; the stars' areas touch, so they are laid over as one.
    std::vector<sf::VertexArray> shapes;
    const auto stars = [&](float y, int earned)
    {
        shapes.clear();
        sf::VertexArray fills(sf::Triangles), outlines(sf::Lines);
        for (int i = 0; i < 3; ++i)
            StarShape::Add(fills, outlines, {200.f + 29.9f * i, y}, 13.f, i < earned);
        shapes.push_back(fills);
        shapes.push_back(outlines);
    };
    stars(40.35f, 1);
    const auto direct = [&]
    {
        return frame.Draw(
            [&](sf::RenderTarget& t)
            {
                for (const sf::Text& label : labels)
                    t.draw(label);
                for (const sf::VertexArray& shape : shapes)
                    t.draw(shape);
            });
    };
    // The outlines are one-pixel lines, which a renderer may step a pixel aside where the
    // cache's coordinates and the frame's round a line's ends differently: a few of their
    // pixels may stand over; everything else is the same within the caches' rounding.
    const auto nearly = [](const sf::Image& a, const sf::Image& b)
    {
        int off = 0;
        for (unsigned y = 0; y < a.getSize().y; ++y)
            for (unsigned x = 0; x < a.getSize().x; ++x)
            {
                const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
                off += std::abs(p.r - q.r) > 2 || std::abs(p.g - q.g) > 2 || std::abs(p.b - q.b) > 2;
            }
        return off;
    };
    CaptionCache cache;
    ASSERT_TRUE(cache.Refresh(labels, shapes));
    EXPECT_EQ(cache.Areas().size(), 2u);
    EXPECT_LE(nearly(direct(), frame.Cached(cache)), 24);
    ASSERT_TRUE(cache.Refresh(labels, shapes));
    EXPECT_EQ(cache.Redraws(), 1u);
    // A star earned, and the row moved by a fraction of a pixel: each drawn again as it shows.
    for (const auto& [y, earned] : {std::pair<float, int>(40.35f, 2), std::pair<float, int>(40.6f, 2)})
    {
        const sf::Image before = frame.Cached(cache);
        stars(y, earned);
        ASSERT_TRUE(cache.Refresh(labels, shapes));
        const sf::Image expected = direct();
        EXPECT_GT(nearly(expected, before), 24);
        EXPECT_LE(nearly(expected, frame.Cached(cache)), 24) << y;
    }
    EXPECT_EQ(cache.Redraws(), 3u);
    LinearPath::Enable(false);
}

TEST(CaptionCache, DrawsAgainOnlyWhenALabelChangesAndAnOffsetMovesTheCaptionsByWholePixels)
{
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(kFont));
    LinearPath::Enable(true);
    test::PlainTextureOn plain;
    Frame frame;
    CaptionCache cache;
    std::vector<sf::Text> labels;
    Caption(labels, font, "Time", 30, {40.f, 20.f}, sf::Color::White);
    Caption(labels, font, "58", 60, {50.f, 70.f}, sf::Color::White);

    ASSERT_TRUE(cache.Refresh(labels));
    ASSERT_TRUE(cache.Refresh(labels));
    EXPECT_EQ(cache.Redraws(), 1u);

    // Each change that shows is drawn again: a string, a colour, a place (a fraction of a pixel).
    struct Change
    {
        const char* what;
        std::function<void(sf::Text&)> make;
    };
    const Change changes[] = {
        {"a second less", [](sf::Text& l) { l.setString("57"); }},
        {"a wider string", [](sf::Text& l) { l.setString("100"); }},
        {"another colour", [](sf::Text& l) { l.setFillColor(sf::Color(255, 80, 80)); }},
        {"a fraction further", [](sf::Text& l) { l.move(0.25f, 0.f); }},
    };
    unsigned int redraws = 1;
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        change.make(labels.back());
        ASSERT_TRUE(cache.Refresh(labels));
        EXPECT_EQ(cache.Redraws(), ++redraws);
        EXPECT_LE(test::LargestDifference(frame.Direct(labels), frame.Cached(cache)), 2);
    }

    // A shake moves the captions by whole pixels: as moving every label by as much would.
    for (const sf::Vector2i offset : {sf::Vector2i(3, -2), sf::Vector2i(-7, 5)})
        EXPECT_LE(
            test::LargestDifference(frame.Direct(labels, sf::Vector2f(offset)), frame.Cached(cache, offset)),
            2)
            << offset.x << "," << offset.y;
    EXPECT_EQ(cache.Redraws(), redraws);

    // Released, it draws nothing until it is refreshed again.
    cache.Release();
    EXPECT_EQ(test::LargestDifference(frame.Cached(cache), frame.Draw([](sf::RenderTarget&) {})), 0);
    ASSERT_TRUE(cache.Refresh(labels));
    EXPECT_EQ(cache.Redraws(), redraws + 1);
    LinearPath::Enable(false);
}
