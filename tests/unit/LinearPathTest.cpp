// Pictures and caches stored for the software renderer's fast path, and sprites drawn as their
// rectangles, must give the pictures SFML's own way gives: exactly for copies on whole pixels,
// within the fast path's rounding (a few levels of 255) where it filters or blends. Needs a
// display (render textures, shaders).
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"
#include "Effects/WideLoops.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

using namespace KV;

namespace
{

struct LinearPathOn
{
    LinearPathOn() { LinearPath::Enable(true); }
    ~LinearPathOn() { LinearPath::Enable(false); }
    LinearPathOn(const LinearPathOn&) = delete;
    LinearPathOn& operator=(const LinearPathOn&) = delete;
};

// Distinct red and blue everywhere (a swap of the two shows), every level of alpha.
sf::Image Picture(unsigned int w, unsigned int h, bool opaque)
{
    sf::Image image;
    image.create(w, h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(40 + x * 3), static_cast<sf::Uint8>(y * 5),
                                     static_cast<sf::Uint8>(200 - (x * y) % 150),
                                     opaque ? 255 : static_cast<sf::Uint8>((x * 7 + y * 11) % 256)));
    return image;
}

// The largest difference of any channel between two pictures, and how many pixels differ.
struct Difference
{
    int largest = 0;
    int pixels = 0;
};

Difference Compare(const sf::Image& a, const sf::Image& b)
{
    Difference d;
    if (a.getSize() != b.getSize())
        return {256, -1};
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x)
        {
            const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
            const int most = std::max(
                {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
            d.largest = std::max(d.largest, most);
            d.pixels += most > 0;
        }
    return d;
}

// What `vertices` drawn with `states` over a plain colour give.
sf::Image Rendered(sf::RenderTexture& target, const sf::VertexArray& vertices, const sf::RenderStates& states)
{
    target.clear(sf::Color(30, 60, 90));
    target.draw(vertices, states);
    target.display();
    return target.getTexture().copyToImage();
}

} // namespace

TEST(LinearPath, APictureStoredForTheFastPathReadsBackAsItWasGiven)
{
    LinearPathOn on;
    const sf::Image picture = Picture(37, 23, false);
    sf::Texture texture;
    ASSERT_TRUE(LinearPath::Load(texture, picture));
    EXPECT_EQ(texture.getSize(), picture.getSize());
    EXPECT_EQ(test::DifferingPixels(picture, texture.copyToImage()), 0);
    // Updated the way SFML updates, it still holds what it was given.
    const sf::Image other = Picture(37, 23, true);
    texture.update(other);
    EXPECT_EQ(test::DifferingPixels(other, texture.copyToImage()), 0);

    // Rows written as the texture stores them, from decoded (RGBA) texels put in its channel
    // order, read back as they were decoded; a texture stored as SFML stores it likewise.
    sf::Texture plain;
    ASSERT_TRUE(plain.loadFromImage(picture));
    sf::Context context;
    // Each is given the picture it does not hold.
    for (const auto& [target, bgra, given] :
         {std::tuple<sf::Texture*, bool, const sf::Image*>{&texture, true, &picture},
          {&plain, false, &other}})
    {
        ASSERT_GT(test::DifferingPixels(*given, target->copyToImage()), 0);
        std::vector<std::uint8_t> rows(37 * 23 * 4), narrow(rows.size());
        LinearPath::CopyTexels(rows.data(), given->getPixelsPtr(), 37 * 23, bgra);
        // Eight texels at a time where the processor can, or four: the same texels.
        WideLoops::Use(false);
        LinearPath::CopyTexels(narrow.data(), given->getPixelsPtr(), 37 * 23, bgra);
        WideLoops::Use(true);
        EXPECT_EQ(rows, narrow);
        // It writes on the current context (SFML's texture calls leave none current).
        ASSERT_TRUE(context.setActive(true));
        ASSERT_TRUE(LinearPath::WriteRows(*target, 0, 37, 23, bgra, rows.data()));
        EXPECT_EQ(test::DifferingPixels(*given, target->copyToImage()), 0)
            << (bgra ? "blue first" : "red first");
    }
}

TEST(LinearPath, TheFastPathDrawsWhatSfmlDraws)
{
    test::PlainTextureOn plain;
    ASSERT_TRUE(plain.on);
    struct Case
    {
        const char* name;
        bool opaque;
        sf::BlendMode blend;
        bool smooth;
        sf::Vector2f at;
        sf::Vector2f scale;
        float rotation;
        sf::IntRect rect; // empty: the whole picture
        sf::Color colour;
        int tolerance; // levels of 255
    };
    const sf::Color white = sf::Color::White;
    const Case cases[] = {
        {"opaque copy on whole pixels",
         true,
         sf::BlendNone,
         false,
         {0.f, 0.f},
         {1.f, 1.f},
         0.f,
         {},
         white,
         0},
        {"blended on whole pixels", false, sf::BlendAlpha, false, {7.f, 5.f}, {1.f, 1.f}, 0.f, {}, white, 0},
        {"tinted, added, smoothed between pixels",
         false,
         sf::BlendAdd,
         true,
         {7.3f, 5.6f},
         {1.f, 1.f},
         0.f,
         {},
         sf::Color(255, 180, 120, 140),
         4},
        {"blended, smoothed, scaled up",
         false,
         sf::BlendAlpha,
         true,
         {3.5f, 2.25f},
         {1.3f, 1.1f},
         0.f,
         {},
         white,
         4},
        {"part of the picture, flipped",
         false,
         sf::BlendAlpha,
         false,
         {60.f, 10.f},
         {1.f, 1.f},
         0.f,
         {40, 2, -30, 20},
         white,
         0},
        {"turned (no rectangle: drawn as before)",
         false,
         sf::BlendAlpha,
         true,
         {50.f, 10.f},
         {1.f, 1.f},
         20.f,
         {},
         white,
         4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const sf::Image picture = Picture(c.opaque ? 96 : 45, c.opaque ? 80 : 33, c.opaque);
        const auto place = [&](sf::Sprite& sprite)
        {
            if (c.rect.width != 0)
                sprite.setTextureRect(c.rect);
            sprite.setPosition(c.at);
            sprite.setScale(c.scale);
            sprite.setRotation(c.rotation);
            sprite.setColor(c.colour);
        };

        // SFML's way: RGBA storage, a sprite, the fixed pipeline.
        sf::Texture given;
        ASSERT_TRUE(given.loadFromImage(picture));
        given.setSmooth(c.smooth);
        sf::RenderTexture expected;
        ASSERT_TRUE(expected.create(96, 80));
        expected.clear(sf::Color(30, 60, 90, 255));
        sf::Sprite sprite(given);
        place(sprite);
        expected.draw(sprite, sf::RenderStates(c.blend));
        expected.display();

        // The game's way: BGRA storage and target, the rectangle, the shaders, blending off
        // where there is none.
        LinearPathOn on;
        sf::Texture stored;
        ASSERT_TRUE(LinearPath::Load(stored, picture));
        stored.setSmooth(c.smooth);
        sf::RenderTexture drawn;
        ASSERT_TRUE(drawn.create(96, 80));
        ASSERT_TRUE(LinearPath::Prepare(drawn));
        drawn.clear(sf::Color(30, 60, 90, 255));
        sf::Sprite fast(stored);
        place(fast);
        sf::RenderStates states(c.blend);
        PlainTexture::Apply(states, &stored, c.colour, !c.smooth);
        LinearPath::DrawSprite(drawn, fast, states);
        drawn.display();

        const Difference d = Compare(expected.getTexture().copyToImage(), drawn.getTexture().copyToImage());
        EXPECT_LE(d.largest, c.tolerance) << d.pixels << " pixels differ";
    }
}

TEST(LinearPath, FilledRectanglesGiveTheShapesPixels)
{
    struct Case
    {
        const char* name;
        sf::FloatRect area;
        sf::Color colour;
        sf::BlendMode blend;
        bool prepared; // a BGRA target, where the fast path may take it
        int tolerance;
    };
    const Case cases[] = {
        {"veil over the whole target",
         {0.f, 0.f, 96.f, 80.f},
         sf::Color(0, 0, 0, 77),
         sf::BlendAlpha,
         false,
         0},
        {"black veil, unblended", {0.f, 0.f, 96.f, 80.f}, sf::Color::Black, sf::BlendNone, false, 0},
        {"a band at fractions of a pixel",
         {3.5f, 10.25f, 60.f, 20.5f},
         sf::Color(200, 40, 90, 130),
         sf::BlendAlpha,
         false,
         0},
        {"veil over a fast-path target",
         {0.f, 0.f, 96.f, 80.f},
         sf::Color(0, 0, 0, 77),
         sf::BlendAlpha,
         true,
         4},
        {"opaque band on a fast-path target",
         {0.f, 17.f, 96.f, 30.f},
         sf::Color(10, 20, 30),
         sf::BlendNone,
         true,
         0},
    };
    const sf::Image under = Picture(96, 80, true);
    sf::Texture background;
    ASSERT_TRUE(background.loadFromImage(under));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto render = [&](bool ours)
        {
            LinearPath::Enable(c.prepared);
            sf::RenderTexture target;
            EXPECT_TRUE(target.create(96, 80));
            LinearPath::Prepare(target);
            target.clear();
            target.draw(sf::Sprite(background));
            if (ours)
                LinearPath::FillRect(target, c.area, c.colour, sf::RenderStates(c.blend));
            else
            {
                sf::RectangleShape shape(sf::Vector2f(c.area.width, c.area.height));
                shape.setPosition(c.area.left, c.area.top);
                shape.setFillColor(c.colour);
                target.draw(shape, sf::RenderStates(c.blend));
            }
            target.display();
            LinearPath::Enable(false);
            return target.getTexture().copyToImage();
        };
        const Difference d = Compare(render(false), render(true));
        EXPECT_LE(d.largest, c.tolerance) << d.pixels << " pixels differ";
    }
}

TEST(LinearPath, RectanglesPastTheTargetsEdgesAreCutBackToThemWithTheSamePixels)
{
    LinearPathOn on;
    test::PlainTextureOn plain;
    ASSERT_TRUE(plain.on);
    sf::Texture texture;
    ASSERT_TRUE(LinearPath::Load(texture, Picture(40, 30, false)));
    texture.setSmooth(true);
    // Each case: where the picture's rectangle goes, in the target's pixels once moved by the
    // transform, and what should become of it.
    struct Case
    {
        const char* name;
        sf::FloatRect area;
        sf::Vector2f moved; // the draw's transform: a shift, as a layer's position gives
        bool cut;           // some of it lies past an edge
        bool gone;          // all of it does
    };
    const Case cases[] = {
        {"inside", {10.f, 8.f, 40.f, 30.f}, {0.f, 0.f}, false, false},
        {"past the left and top edges", {-15.5f, -7.25f, 40.f, 30.f}, {0.f, 0.f}, true, false},
        {"past the right and bottom edges, scaled", {50.f, 40.f, 60.f, 45.f}, {0.f, 0.f}, true, false},
        {"past every edge", {-20.f, -20.f, 120.f, 100.f}, {0.f, 0.f}, true, false},
        {"moved past the left edge by the transform", {10.f, 8.f, 40.f, 30.f}, {-30.5f, 0.f}, true, false},
        {"wholly outside", {-60.f, 10.f, 40.f, 30.f}, {0.f, 0.f}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sf::VertexArray quad(sf::Triangles);
        const auto at = LinearPath::Corners(c.area.left, c.area.top, c.area.left + c.area.width,
                                            c.area.top + c.area.height);
        const auto texels = LinearPath::Corners(0.f, 0.f, 40.f, 30.f);
        for (size_t i = 0; i < at.size(); ++i)
            quad.append(sf::Vertex(at[i], sf::Color(255, 220, 180, 200), texels[i]));
        sf::RenderStates states(sf::BlendAlpha);
        states.texture = &texture;
        states.transform.translate(c.moved);

        sf::RenderTexture target;
        ASSERT_TRUE(target.create(80, 60));
        LinearPath::Prepare(target);
        sf::VertexArray kept;
        ASSERT_EQ(LinearPath::KeepWithinTarget(quad, target, states.transform, kept), c.cut);
        if (!c.cut)
            continue;
        if (c.gone)
        {
            EXPECT_EQ(kept.getVertexCount(), 0u);
            continue;
        }
        ASSERT_EQ(kept.getVertexCount(), 6u);
        // Every corner the renderer gets is within the target, so its clipper has nothing to do,
        // and corners on one side read the same texture coordinate along it to the last bit:
        // the renderer takes two triangles for a rectangle only then.
        for (size_t i = 0; i < kept.getVertexCount(); ++i)
        {
            const sf::Vector2f p = states.transform.transformPoint(kept[i].position);
            EXPECT_TRUE(p.x >= 0.f && p.x <= 80.f && p.y >= 0.f && p.y <= 60.f) << p.x << ", " << p.y;
            for (size_t j = 0; j < kept.getVertexCount(); ++j)
            {
                if (kept[i].position.x == kept[j].position.x)
                {
                    EXPECT_EQ(kept[i].texCoords.x, kept[j].texCoords.x);
                }
                if (kept[i].position.y == kept[j].position.y)
                {
                    EXPECT_EQ(kept[i].texCoords.y, kept[j].texCoords.y);
                }
            }
        }
        const Difference d = Compare(Rendered(target, quad, states), Rendered(target, kept, states));
        EXPECT_LE(d.largest, 2) << d.pixels << " pixels differ";
    }

    // Left as they are: a turned rectangle, and one whose corners differ in colour.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(80, 60));
    sf::VertexArray turned(sf::Triangles), shaded(sf::Triangles);
    const sf::Vector2f slanted[6] = {{-10.f, 5.f}, {30.f, -5.f}, {40.f, 35.f},
                                     {-10.f, 5.f}, {40.f, 35.f}, {0.f, 45.f}};
    const auto corners = LinearPath::Corners(-10.f, -5.f, 40.f, 35.f);
    for (size_t i = 0; i < 6; ++i)
    {
        turned.append(sf::Vertex(slanted[i], sf::Color::White, corners[i]));
        shaded.append(sf::Vertex(corners[i], i == 2 ? sf::Color::Red : sf::Color::White, corners[i]));
    }
    for (const sf::VertexArray* left : {&turned, &shaded})
    {
        sf::VertexArray kept;
        ASSERT_TRUE(LinearPath::KeepWithinTarget(*left, target, sf::Transform(), kept));
        ASSERT_EQ(kept.getVertexCount(), 6u);
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(kept[i].position, (*left)[i].position);
            EXPECT_EQ(kept[i].texCoords, (*left)[i].texCoords);
        }
    }
}

namespace
{
// Whether the four corners of a rectangle (top-left, top-right, bottom-left, bottom-right) step
// by exactly the same amount along both pairs of opposite sides, as Mesa asks of two triangles
// before it takes them for a rectangle.
bool StepsEvenly(const sf::Vector2f& tl, const sf::Vector2f& tr, const sf::Vector2f& bl,
                 const sf::Vector2f& br)
{
    return tr - tl == br - bl && bl - tl == br - tr;
}
} // namespace

TEST(LinearPath, SlantedReadsOnTheGridStepEvenlyAndReadWhereTheyWould)
{
    struct Case
    {
        float rotation;
        sf::Vector2f scale;
        sf::Vector2u texture;
    };
    const Case cases[] = {{4.3f, {1.f, 1.f}, {1440, 900}},
                          {-1.7f, {1.f, 1.f}, {1440, 900}},
                          {33.f, {1.4f, 0.8f}, {132, 132}},
                          {-120.f, {0.6f, 2.2f}, {37, 81}},
                          {0.25f, {1.f, 1.f}, {2048, 1024}}};
    int unevenWhenDivided = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rotation);
        sf::Transform toTexels;
        toTexels.translate(c.texture.x / 2.f + 0.37f, c.texture.y / 2.f - 0.81f)
            .rotate(c.rotation)
            .scale(c.scale);
        const sf::Vector2f tl = toTexels.transformPoint(-300.f, -200.f),
                           tr = toTexels.transformPoint(300.f, -200.f),
                           bl = toTexels.transformPoint(-300.f, 200.f),
                           br = toTexels.transformPoint(300.f, 200.f);
        const auto g = LinearPath::OnTexelGrid(tl, tr, bl, c.texture);
        EXPECT_TRUE(StepsEvenly(g[0], g[1], g[2], g[3]));
        // Within a step of the grid (and of the float's rounding) of where each corner reads.
        const sf::Vector2f size(c.texture);
        const sf::Vector2f exact[4] = {tl, tr, bl, br};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(g[k].x, exact[k].x / size.x, 2.5e-6f) << k;
            EXPECT_NEAR(g[k].y, exact[k].y / size.y, 2.5e-6f) << k;
        }
        const auto divided = [&](const sf::Vector2f& t) { return sf::Vector2f(t.x / size.x, t.y / size.y); };
        unevenWhenDivided += !StepsEvenly(divided(tl), divided(tr), divided(bl), divided(br));
    }
    // The cases show the fault the grid mends: divided as they are, the steps miss by a rounding.
    EXPECT_GT(unevenWhenDivided, 0);
}

TEST(LinearPath, ASlantedReadCutAtTheTargetsEdgesStaysOnTheGrid)
{
    LinearPathOn on;
    test::PlainTextureOn plain;
    ASSERT_TRUE(plain.on);
    sf::Texture texture;
    ASSERT_TRUE(LinearPath::Load(texture, Picture(40, 30, false)));
    texture.setSmooth(true);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(80, 60));
    LinearPath::Prepare(target);
    // Turned pictures' boxes reaching past the target's edges, read along a slant.
    struct Case
    {
        float rotation;
        sf::FloatRect box;
    };
    const Case cases[] = {{23.f, {-9.5f, 31.25f, 37.5f, 46.25f}},
                          {-61.f, {50.3f, -12.7f, 44.f, 41.f}},
                          {137.f, {-20.2f, -15.9f, 120.4f, 90.1f}},
                          {8.5f, {12.6f, 40.4f, 30.f, 29.3f}}};
    int unevenAsTexels = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rotation);
        const float left = c.box.left, top = c.box.top, right = left + c.box.width,
                    bottom = top + c.box.height;
        sf::Transform toTexels;
        toTexels.translate(20.f, 15.f)
            .rotate(c.rotation)
            .scale(0.9f, 1.1f)
            .translate(-(left + right) / 2.f, -(top + bottom) / 2.f);
        const auto g =
            LinearPath::OnTexelGrid(toTexels.transformPoint(left, top), toTexels.transformPoint(right, top),
                                    toTexels.transformPoint(left, bottom), texture.getSize());
        const auto at = LinearPath::Corners(left, top, right, bottom);
        const std::size_t onGrid[6] = {0, 1, 3, 0, 3, 2};
        sf::VertexArray box(sf::Triangles);
        for (size_t i = 0; i < at.size(); ++i)
            box.append(sf::Vertex(at[i], sf::Color(255, 230, 200, 220), g[onGrid[i]]));
        sf::RenderStates states(sf::BlendAlpha);
        states.texture = &texture;
        states.shader = PlainTexture::ModulatedNormalized();

        for (const bool normalized : {true, false})
        {
            sf::VertexArray kept;
            ASSERT_TRUE(LinearPath::KeepWithinTarget(box, target, states.transform, kept, normalized));
            ASSERT_EQ(kept.getVertexCount(), 6u);
            // The corners by where they stand, all within the target.
            float x0 = kept[0].position.x, y0 = kept[0].position.y;
            for (size_t i = 0; i < 6; ++i)
            {
                x0 = std::min(x0, kept[i].position.x);
                y0 = std::min(y0, kept[i].position.y);
            }
            sf::Vector2f corner[2][2];
            for (size_t i = 0; i < 6; ++i)
            {
                const sf::Vector2f p = kept[i].position;
                EXPECT_TRUE(p.x >= 0.f && p.x <= 80.f && p.y >= 0.f && p.y <= 60.f) << p.x << ", " << p.y;
                corner[p.x != x0][p.y != y0] = kept[i].texCoords;
            }
            const bool even = StepsEvenly(corner[0][0], corner[1][0], corner[0][1], corner[1][1]);
            if (!normalized)
            {
                unevenAsTexels += !even;
                continue;
            }
            EXPECT_TRUE(even);
            const Difference d = Compare(Rendered(target, box, states), Rendered(target, kept, states));
            EXPECT_LE(d.largest, 2) << d.pixels << " pixels differ";
        }
    }
    // The cases show the fault: cut without the grid, the steps miss.
    EXPECT_GT(unevenAsTexels, 0);
}

TEST(LinearPath, ReadsTexelForTexelStepAHairOverOneTexelAPixelAndGiveTheSamePixels)
{
    LinearPathOn on;
    test::PlainTextureOn plain;
    ASSERT_TRUE(plain.on);
    sf::Texture texture;
    ASSERT_TRUE(LinearPath::Load(texture, Picture(300, 40, true)));
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(320, 60));
    LinearPath::Prepare(target);
    struct Case
    {
        const char* name;
        sf::FloatRect area; // where the rectangle stands, before the transform
        float texelsAcross; // how many texels it reads across
        sf::Vector2f moved; // the transform's shift
        float scale;        // and its scale
        bool stepped;
    };
    const Case cases[] = {
        {"whole picture, texel for texel", {10.f, 5.f, 300.f, 40.f}, 300.f, {0.f, 0.f}, 1.f, true},
        {"a strip of it, moved", {3.f, 7.f, 137.f, 20.f}, 137.f, {4.f, 2.f}, 1.f, true},
        {"half the size, shown twice as large", {0.f, 0.f, 100.f, 20.f}, 200.f, {0.f, 0.f}, 2.f, true},
        {"scaled", {10.f, 5.f, 150.f, 40.f}, 300.f, {0.f, 0.f}, 1.f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sf::VertexArray quad(sf::Triangles);
        const auto at = LinearPath::Corners(c.area.left, c.area.top, c.area.left + c.area.width,
                                            c.area.top + c.area.height);
        const auto texels = LinearPath::Corners(0.f, 0.f, c.texelsAcross, 40.f);
        for (size_t i = 0; i < at.size(); ++i)
            quad.append(sf::Vertex(at[i], sf::Color::White, texels[i]));
        sf::RenderStates states(sf::BlendNone);
        states.texture = &texture;
        states.transform.translate(c.moved).scale(c.scale, c.scale);
        sf::VertexArray stepped;
        ASSERT_EQ(
            LinearPath::StepWholeTexels(quad, target, states.transform, texture.getSize(), false, stepped),
            c.stepped);
        if (!c.stepped)
            continue;
        ASSERT_EQ(stepped.getVertexCount(), 6u);
        // Over one texel a pixel by more than a few roundings, under a 65536th of a texel more.
        float left = 0.f, right = 0.f;
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(stepped[i].position, quad[i].position);
            EXPECT_EQ(stepped[i].texCoords.y, quad[i].texCoords.y);
            (quad[i].position.x == c.area.left ? left : right) = stepped[i].texCoords.x;
        }
        const float step = (right - left) / (c.area.width * c.scale);
        EXPECT_GT(step, 1.f + 2e-6f);
        EXPECT_LT(step, 1.f + 1.f / 65536.f);
        const Difference d = Compare(Rendered(target, quad, states), Rendered(target, stepped, states));
        EXPECT_EQ(d.pixels, 0);
    }
}

TEST(LinearPath, TextDrawnThroughTheFastPathKeepsItsGlyphsAsTheirPageGrows)
{
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(test::BuiltDataDir() + "/square.ttf"));
    const auto render = [&](bool ours, const std::string& caption)
    {
        test::PlainTextureOn plain;
        EXPECT_TRUE(plain.on);
        LinearPath::Enable(ours);
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(400, 120));
        LinearPath::Prepare(target);
        target.clear(sf::Color(30, 40, 70));
        sf::Text text(caption, font, 40);
        text.setPosition(4.5f, 10.25f);
        text.setFillColor(sf::Color(250, 200, 120, 230));
        if (ours)
            LinearPath::DrawText(target, text);
        else
            target.draw(text);
        target.display();
        LinearPath::Enable(false);
        return target.getTexture().copyToImage();
    };
    // The first caption turns the glyph page over; the second adds glyphs to it, the third so
    // many that SFML makes a bigger page (at this size a 128 x 128 page holds a dozen or so).
    for (const std::string caption : {"New Game", "Options 0123", "QWERTYUIOPASDFGHJKL", "zxcvbnm!?%&"})
    {
        SCOPED_TRACE(caption);
        const Difference d = Compare(render(false, caption), render(true, caption));
        EXPECT_LE(d.largest, 3) << d.pixels << " pixels differ";
    }
}
