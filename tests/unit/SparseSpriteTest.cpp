// Drawing only the filled tiles of a picture must give exactly the frame the whole sprite
// gives, at any position, scale, turn, colour and blend mode. Needs a display (render texture).
#include "Effects/SparseSprite.h"
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/TileAtlas.h"
#include "TestSupport.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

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

    // The same picture kept as only its filled rectangles in a smaller texture.
    const sf::Image picture = SparsePicture();
    const TileLayout layout = TileLayout::FromMask(AlphaMask(picture), 32);
    TileAtlas atlas;
    ASSERT_TRUE(atlas.Pack(layout));
    EXPECT_LT(atlas.Size().x * atlas.Size().y, picture.getSize().x * picture.getSize().y);
    sf::Texture packedTexture;
    ASSERT_TRUE(packedTexture.loadFromImage(atlas.Compose(picture, layout)));
    packedTexture.setSmooth(true);
    SparseSprite packed;
    packed.Build(layout, atlas.Shifts());
    ASSERT_TRUE(packed.IsBuilt());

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
    // Also with white sprites drawn through the plain texture shader, as a software renderer
    // draws them.
    for (const bool plainShader : {false, true})
    {
        SCOPED_TRACE(plainShader ? "plain texture shader" : "fixed pipeline");
        std::unique_ptr<test::PlainTextureOn> plain;
        if (plainShader)
        {
            plain = std::make_unique<test::PlainTextureOn>();
            ASSERT_TRUE(plain->on);
        }
        for (const Case& c : cases)
        {
            sf::Sprite sprite(texture);
            sprite.setPosition(c.position);
            sprite.setScale(c.scale, c.scale);
            sprite.setRotation(c.rotation);
            sprite.setColor(c.colour);
            const sf::Image whole = Render(sprite, nullptr, sf::RenderStates(c.blend));
            const sf::Image sparse = Render(sprite, &tiles, sf::RenderStates(c.blend));
            EXPECT_EQ(test::DifferingPixels(whole, sparse), 0)
                << "at " << c.position.x << "," << c.position.y << " scale " << c.scale << " rotation "
                << c.rotation;
            // Unbuilt, it draws the sprite whole, through the same shortcuts.
            SparseSprite unbuilt;
            EXPECT_EQ(test::DifferingPixels(whole, Render(sprite, &unbuilt, sf::RenderStates(c.blend))), 0)
                << "whole at " << c.position.x << "," << c.position.y << " scale " << c.scale << " rotation "
                << c.rotation;
            sf::Sprite fromAtlas(packedTexture, sf::IntRect(0, 0, 200, 150));
            fromAtlas.setPosition(c.position);
            fromAtlas.setScale(c.scale, c.scale);
            fromAtlas.setRotation(c.rotation);
            fromAtlas.setColor(c.colour);
            EXPECT_EQ(test::DifferingPixels(whole, Render(fromAtlas, &packed, sf::RenderStates(c.blend))), 0)
                << "from the packed texture at " << c.position.x << "," << c.position.y << " scale "
                << c.scale << " rotation " << c.rotation;
            // Every tile cut into squares smaller than a tile, all of them wanted.
            sf::RenderTexture squares;
            ASSERT_TRUE(squares.create(320, 260));
            squares.clear(sf::Color(30, 60, 90, 255));
            packed.DrawTiles(
                squares, fromAtlas, 8, [](const sf::IntRect&) { return true; }, sf::RenderStates(c.blend));
            squares.display();
            EXPECT_EQ(test::DifferingPixels(whole, squares.getTexture().copyToImage()), 0)
                << "in squares at " << c.position.x << "," << c.position.y << " scale " << c.scale
                << " rotation " << c.rotation;
            // Runs of squares of different lengths from row to row: one draw, which joins
            // neighbours along a row into one rectangle, gives what drawing each square on its
            // own gives (nothing drawn over the squares left out, no texel read from the wrong
            // place, no seam drawn twice on a turned picture).
            const auto some = [](const sf::IntRect& square)
            { return square.left / 8 % (3 + square.top / 8 % 3) != 1; };
            std::vector<sf::IntRect> picked;
            packed.DrawTiles(squares, fromAtlas, 8,
                             [&](const sf::IntRect& square)
                             {
                                 if (some(square))
                                     picked.push_back(square);
                                 return false;
                             });
            ASSERT_GT(picked.size(), 10u);
            sf::RenderTexture together, apart;
            ASSERT_TRUE(together.create(320, 260));
            ASSERT_TRUE(apart.create(320, 260));
            together.clear(sf::Color(30, 60, 90, 255));
            apart.clear(sf::Color(30, 60, 90, 255));
            packed.DrawTiles(together, fromAtlas, 8, some, sf::RenderStates(c.blend));
            for (const sf::IntRect& one : picked)
                packed.DrawTiles(
                    apart, fromAtlas, 8, [&](const sf::IntRect& square) { return square == one; },
                    sf::RenderStates(c.blend));
            together.display();
            apart.display();
            EXPECT_EQ(
                test::DifferingPixels(apart.getTexture().copyToImage(), together.getTexture().copyToImage()),
                0)
                << "some squares at " << c.position.x << "," << c.position.y << " scale " << c.scale
                << " rotation " << c.rotation;
        }
    }
}

TEST(SparseSprite, ATurnedPictureIsDrawnOnceEverywhereAlongTheSeamsOfItsRectangles)
{
    // Rows of tiles that each start and end somewhere else (a staircase with notches): the
    // rectangles the rows merge into meet each other's sides midway all along the picture.
    // Drawn turned and added onto black, a pixel drawn twice would come out twice as bright,
    // one left out black. Other triangles than the sprite's two round the filtering weights a
    // little differently at the picture's soft edges: a level at most.
    sf::Image picture;
    picture.create(256, 224, sf::Color(0, 0, 0, 0));
    for (unsigned row = 0; row < 14; ++row)
    {
        const unsigned from = (row * 37) % 96, to = 256 - (row * 53) % 80;
        for (unsigned y = row * 16; y < row * 16 + 16; ++y)
            for (unsigned x = from; x < to; ++x)
                if (x / 16 % 5 != row % 5 || row % 3 == 0) // a notch in some rows
                    picture.setPixel(x, y, sf::Color(70, 50, 30, 255));
    }
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(picture));
    texture.setSmooth(true);
    SparseSprite tiles;
    tiles.Build(texture, 16);
    ASSERT_TRUE(tiles.IsBuilt());

    for (const float rotation : {0.35f, 1.1f, 2.9f, 5.3f, 11.f, 27.f, 44.5f, -3.7f, -19.f})
    {
        sf::Sprite sprite(texture);
        sprite.setOrigin(128.f, 112.f);
        sprite.setPosition(160.3f, 130.6f);
        sprite.setRotation(rotation);
        sf::RenderTexture whole, sparse;
        ASSERT_TRUE(whole.create(320, 260));
        ASSERT_TRUE(sparse.create(320, 260));
        whole.clear(sf::Color::Black);
        sparse.clear(sf::Color::Black);
        whole.draw(sprite, sf::BlendAdd);
        tiles.Draw(sparse, sprite, sf::BlendAdd);
        whole.display();
        sparse.display();
        EXPECT_LE(
            test::LargestDifference(whole.getTexture().copyToImage(), sparse.getTexture().copyToImage()), 1)
            << "rotation " << rotation;
        // Every tile picked, in one draw, gives what drawing each tile on its own gives: on a
        // turned picture the tiles are not joined into rows, whose ends would meet midway.
        std::vector<sf::IntRect> picked;
        tiles.DrawTiles(sparse, sprite, 0,
                        [&](const sf::IntRect& tile)
                        {
                            picked.push_back(tile);
                            return false;
                        });
        sf::RenderTexture apart;
        ASSERT_TRUE(apart.create(320, 260));
        apart.clear(sf::Color::Black);
        for (const sf::IntRect& one : picked)
            tiles.DrawTiles(
                apart, sprite, 0, [&](const sf::IntRect& tile) { return tile == one; }, sf::BlendAdd);
        sparse.clear(sf::Color::Black);
        tiles.DrawTiles(
            sparse, sprite, 0, [](const sf::IntRect&) { return true; }, sf::BlendAdd);
        apart.display();
        sparse.display();
        EXPECT_EQ(test::DifferingPixels(apart.getTexture().copyToImage(), sparse.getTexture().copyToImage()),
                  0)
            << "picked, rotation " << rotation;
    }
}

TEST(SparseSprite, APremultipliedPictureOnWholePixelsDrawsTheFrameItsPaintedPictureDraws)
{
    // The sparse blobs with every level of alpha pasted across tile corners.
    sf::Image picture = SparsePicture();
    picture.copy(test::TranslucentPicture(), 120, 20);
    const TileLayout layout = TileLayout::FromMask(AlphaMask(picture), 32);
    TileAtlas atlas;
    ASSERT_TRUE(atlas.Pack(layout));
    sf::Texture painted;
    ASSERT_TRUE(painted.loadFromImage(picture));
    painted.setSmooth(true);

    struct Case
    {
        sf::Vector2f position;
        sf::Color colour;
        sf::BlendMode blend;
    };
    const Case cases[] = {
        {{20.f, 30.f}, sf::Color::White, sf::BlendAlpha},
        {{41.f, 7.f}, sf::Color(200, 255, 90, 140), sf::BlendAlpha},
        {{3.f, 52.f}, sf::Color(255, 255, 255, 140), sf::BlendAdd},
        {{60.f, 11.f}, sf::Color(90, 180, 255, 255), sf::BlendAdd},
    };
    // As the game draws it under a software renderer (the fast path's storage and the plain
    // shader, where Mesa blends premultiplied texels its own way) and as a graphics card would.
    for (const bool fast : {true, false})
    {
        SCOPED_TRACE(fast ? "fast path" : "usual way");
        LinearPath::Enable(fast);
        test::PlainTextureOn plain;
        ASSERT_TRUE(plain.on);
        sf::Texture stored;
        ASSERT_TRUE(LinearPath::Load(stored, atlas.Compose(picture, layout, true)));
        stored.setSmooth(true);
        SparseSprite tiles;
        tiles.Build(layout, atlas.Shifts());
        tiles.SetPremultiplied(true);
        const auto render = [&](const sf::Sprite& sprite, SparseSprite* through, const sf::BlendMode& blend)
        {
            sf::RenderTexture target;
            EXPECT_TRUE(target.create(320, 260));
            LinearPath::Prepare(target);
            target.clear(sf::Color(30, 60, 90, 255));
            if (through)
                through->Draw(target, sprite, sf::RenderStates(blend));
            else
                SparseSprite::DrawWhole(target, sprite, sf::RenderStates(blend));
            target.display();
            return target.getTexture().copyToImage();
        };
        for (const Case& c : cases)
        {
            sf::Sprite whole(painted);
            whole.setPosition(c.position);
            whole.setColor(c.colour);
            sf::Sprite fromAtlas(stored, sf::IntRect(0, 0, 200, 150));
            fromAtlas.setPosition(c.position);
            fromAtlas.setColor(c.colour);
            const sf::Image expected = render(whole, nullptr, c.blend);
            // The colours are rounded once more, when they are multiplied ahead.
            EXPECT_LE(test::LargestDifference(expected, render(fromAtlas, &tiles, c.blend)), 1)
                << "at " << c.position.x << "," << c.position.y;
            // The texels are stored multiplied: taken for painted ones they would show darker.
            tiles.SetPremultiplied(false);
            EXPECT_GT(test::LargestDifference(expected, render(fromAtlas, &tiles, c.blend)), 20);
            tiles.SetPremultiplied(true);
        }
    }
    LinearPath::Enable(false);
}

TEST(SparseSprite, AnOpaquePictureReplacesWhatLiesBelowExactlyAsABlendedDrawWould)
{
    sf::Image picture;
    picture.create(90, 70, sf::Color(10, 200, 90, 255));
    for (unsigned x = 0; x < 90; ++x)
        picture.setPixel(x, 35, sf::Color(250, 250, 10, 255));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(picture));
    texture.setSmooth(true);
    SparseSprite tiles;
    tiles.Build(texture);
    EXPECT_TRUE(tiles.IsOpaque());
    EXPECT_EQ(tiles.Coverage(), 1.f);
    for (float rotation : {0.f, 17.f})
    {
        sf::Sprite sprite(texture);
        sprite.setPosition(33.4f, 41.7f);
        sprite.setRotation(rotation);
        const sf::Image whole = Render(sprite, nullptr, sf::RenderStates());
        const sf::Image sparse = Render(sprite, &tiles, sf::RenderStates());
        EXPECT_EQ(test::DifferingPixels(whole, sparse), 0) << "rotation " << rotation;
    }
    SparseSprite holed;
    picture.setPixel(5, 5, sf::Color(0, 0, 0, 254));
    ASSERT_TRUE(texture.loadFromImage(picture));
    holed.Build(texture);
    EXPECT_FALSE(holed.IsOpaque());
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

TEST(AlphaMask, AnswersForRectanglesAcrossWordEdgesAndClipsToThePicture)
{
    // 130 texels wide: three 64-bit words a row, the last one partly used.
    sf::Image image;
    image.create(130, 20, sf::Color(0, 0, 0, 0));
    image.setPixel(63, 5, sf::Color(0, 0, 0, 1)); // faintest alpha still counts
    image.setPixel(64, 12, sf::Color(9, 9, 9, 200));
    image.setPixel(129, 19, sf::Color(9, 9, 9, 255));
    const AlphaMask mask(image);
    EXPECT_FALSE(mask.Opaque());
    EXPECT_TRUE(mask.At(63, 5));
    EXPECT_FALSE(mask.At(62, 5));
    EXPECT_FALSE(mask.At(500, 5)); // outside

    struct Case
    {
        unsigned x0, y0, x1, y1;
        bool any;
    };
    const Case cases[] = {
        {0, 0, 63, 20, false},                            // stops one short of the texel at x = 63
        {0, 0, 64, 20, true},                             // reaches it
        {63, 6, 64, 20, false},                           // same column, rows below it
        {64, 0, 65, 12, false},                           // the second word's first texel, rows above its dot
        {64, 12, 65, 13, true},    {60, 0, 70, 5, false}, // across the word edge, above both dots
        {60, 0, 70, 6, true},      {65, 0, 129, 20, false},
        {120, 15, 900, 900, true}, // clipped to the picture, still finds the corner texel
        {10, 10, 10, 15, false},   // empty rectangle
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask.AnyIn(c.x0, c.y0, c.x1, c.y1), c.any)
            << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;

    sf::Image solid;
    solid.create(70, 3, sf::Color(1, 2, 3, 255));
    EXPECT_TRUE(AlphaMask(solid).Opaque());
    EXPECT_TRUE(AlphaMask().Empty());
}

TEST(SparseSprite, SaysWhenAnOpaquePictureCoversTheWholeTarget)
{
    // A picture a little larger than the 320 x 260 target, off its centre, turned either way:
    // while it is said to cover, no pixel of what lay below may show; turned far enough, its
    // corners come inside and it no longer covers.
    sf::Image picture;
    picture.create(360, 300, sf::Color(10, 200, 90, 255));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(picture));
    texture.setSmooth(true);
    SparseSprite tiles;
    tiles.Build(texture);
    int covering = 0, open = 0;
    for (float rotation = -12.f; rotation < 12.f; rotation += 0.75f)
    {
        sf::Sprite sprite(texture);
        sprite.setOrigin(180.f, 150.f);
        sprite.setPosition(152.3f, 136.f); // nearer the right and top edges
        sprite.setRotation(rotation);
        const bool covers = tiles.CoversTarget(sprite, {320, 260});
        (covers ? covering : open) += 1;
        if (!covers)
            continue;
        const sf::Image drawn = Render(sprite, &tiles, sf::RenderStates());
        int showing = 0;
        for (unsigned y = 0; y < 260; ++y)
            for (unsigned x = 0; x < 320; ++x)
                showing += drawn.getPixel(x, y) == sf::Color(30, 60, 90, 255);
        EXPECT_EQ(showing, 0) << "rotation " << rotation;
    }
    EXPECT_GT(covering, 2);
    EXPECT_GT(open, 2);

    // Not opaque, or faded: never said to cover.
    sf::Sprite faded(texture);
    faded.setOrigin(180.f, 150.f);
    faded.setPosition(160.f, 130.f);
    EXPECT_TRUE(tiles.CoversTarget(faded, {320, 260}));
    faded.setColor(sf::Color(255, 255, 255, 254));
    EXPECT_FALSE(tiles.CoversTarget(faded, {320, 260}));
    picture.setPixel(100, 100, sf::Color(10, 200, 90, 250));
    ASSERT_TRUE(texture.loadFromImage(picture));
    SparseSprite seeThrough;
    seeThrough.Build(texture);
    EXPECT_FALSE(seeThrough.CoversTarget(sf::Sprite(texture), {320, 260}));
}

TEST(SparseSprite, ACoveringPictureDrawnAsTheTargetsRectangleGivesThePixelsItsTilesGive)
{
    // A patterned opaque picture (any misplaced read shows), turned and placed between pixels
    // so that it covers the 320 x 260 target.
    sf::Image picture;
    picture.create(360, 300);
    for (unsigned y = 0; y < 300; ++y)
        for (unsigned x = 0; x < 360; ++x)
            picture.setPixel(x, y,
                             sf::Color(static_cast<sf::Uint8>(x * 7), static_cast<sf::Uint8>(y * 5),
                                       static_cast<sf::Uint8>((x ^ y) * 3), 255));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(picture));
    texture.setSmooth(true);
    SparseSprite tiles;
    tiles.Build(texture);
    int compared = 0;
    for (const float rotation : {-4.5f, -1.25f, 0.f, 2.f, 5.5f})
    {
        sf::Sprite sprite(texture);
        sprite.setOrigin(180.f, 150.f);
        sprite.setPosition(160.4f, 129.7f);
        sprite.setRotation(rotation);
        if (!tiles.CoversTarget(sprite, {320, 260}))
            continue;
        ++compared;
        const sf::Image expected = Render(sprite, &tiles, sf::RenderStates());
        // Under a software renderer a turned picture's coordinates go on a grid and through a
        // shader of their own (LinearPath::OnTexelGrid): read where they were read before.
        for (const bool fast : {false, true})
        {
            LinearPath::Enable(fast);
            test::PlainTextureOn plain;
            sf::RenderTexture target;
            ASSERT_TRUE(target.create(320, 260));
            if (fast)
                LinearPath::Prepare(target);
            target.clear(sf::Color(30, 60, 90));
            tiles.DrawCovering(target, sprite);
            target.display();
            EXPECT_LE(test::LargestDifference(target.getTexture().copyToImage(), expected), fast ? 4 : 1)
                << "rotation " << rotation << (fast ? ", fast path" : "");
        }
        LinearPath::Enable(false);
    }
    EXPECT_EQ(compared, 5);
}

TEST(SparseSprite, ATurnedPictureDrawnAsSquaresOfTheTargetGivesThePixelsOfTheWholeSprite)
{
    // Soft, patterned blobs well inside the picture (a misplaced read or a square left out
    // shows), turned and placed between pixels.
    sf::Image picture;
    picture.create(240, 200, sf::Color(0, 0, 0, 0));
    for (unsigned y = 0; y < 200; ++y)
        for (unsigned x = 0; x < 240; ++x)
        {
            const float a = std::hypot(static_cast<float>(x) - 90.f, static_cast<float>(y) - 80.f);
            const bool bar = x >= 130 && x < 190 && y >= 120 && y < 150;
            if (a < 40.f || bar)
                picture.setPixel(x, y,
                                 sf::Color(static_cast<sf::Uint8>(x * 5), static_cast<sf::Uint8>(y * 3),
                                           static_cast<sf::Uint8>((x ^ y) * 7),
                                           static_cast<sf::Uint8>(bar ? 255 : 255.f - a * 5.f)));
        }
    // Kept as the area around its tiles (TextureStorage::FilledArea), and kept whole.
    const TileLayout layout = TileLayout::FromMask(AlphaMask(picture));
    const TileLayout area = layout.Enclosing(32);
    ASSERT_EQ(area.rects.size(), 1u);
    TileAtlas atlas;
    ASSERT_TRUE(atlas.Pack(area));
    // Stored for the fast path (which the squares need); the expected frames come from SFML's
    // own drawing of the whole sprite.
    LinearPath::Enable(true);
    sf::Texture whole, packed;
    ASSERT_TRUE(LinearPath::Load(whole, picture));
    ASSERT_TRUE(LinearPath::Load(packed, atlas.Compose(picture, area)));
    whole.setSmooth(true);
    packed.setSmooth(true);
    SparseSprite inWhole, inArea;
    inWhole.Build(layout);
    inArea.Build(layout, std::vector<sf::Vector2i>(layout.rects.size(), atlas.Shifts().front()));

    const auto frame = [](const std::function<void(sf::RenderTarget&)>& draw, bool fast)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(320, 260));
        if (fast)
            LinearPath::Prepare(target);
        target.clear(sf::Color(30, 60, 90));
        draw(target);
        target.display();
        return target.getTexture().copyToImage();
    };
    for (const float rotation : {0.6f, 2.f, -1.7f, 9.f, -33.f})
    {
        sf::Sprite sprite(whole);
        sprite.setOrigin(120.f, 100.f);
        sprite.setPosition(160.4f, 129.7f);
        sprite.setRotation(rotation);
        LinearPath::Enable(false);
        const sf::Image expected = frame([&](sf::RenderTarget& t) { t.draw(sprite); }, false);
        LinearPath::Enable(true);
        test::PlainTextureOn plain;
        for (SparseSprite* tiles : {&inWhole, &inArea})
        {
            const char* kept = tiles == &inWhole ? "whole" : "area";
            sf::Sprite drawn = sprite;
            drawn.setTexture(tiles == &inWhole ? whole : packed);
            drawn.setTextureRect(sf::IntRect(0, 0, 240, 200));
            bool done = false;
            const sf::Image cells =
                frame([&](sf::RenderTarget& t) { done = tiles->DrawTurnedInCells(t, drawn); }, true);
            ASSERT_TRUE(done) << kept << ", rotation " << rotation;
            // Within the fast path's rounding of its reads and blends.
            EXPECT_LE(test::LargestDifference(cells, expected), 4) << kept << ", rotation " << rotation;
            // Through a band of rows (a cache's scissor box): that band alone.
            const sf::Image band = frame(
                [&](sf::RenderTarget& t)
                {
                    ASSERT_TRUE(OpaqueDraw::SetScissor(t, 0, 260 - 140, 320, 50));
                    tiles->DrawTurnedInCells(t, drawn);
                    OpaqueDraw::ClearScissor(t);
                },
                true);
            for (unsigned y = 0; y < 260; y += 3)
                for (unsigned x = 0; x < 320; ++x)
                {
                    const bool inBand = y >= 90 && y < 140;
                    const sf::Color got = band.getPixel(x, y),
                                    want = inBand ? cells.getPixel(x, y) : sf::Color(30, 60, 90);
                    ASSERT_EQ(got, want) << kept << ", rotation " << rotation << " at " << x << ", " << y;
                }
        }
    }
    // Upright, the tiles are rectangles already: nothing drawn, left to Draw.
    sf::Sprite upright(whole);
    upright.setPosition(40.f, 30.f);
    test::PlainTextureOn plain;
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(320, 260));
    EXPECT_FALSE(inWhole.DrawTurnedInCells(target, upright));
    LinearPath::Enable(false);
}

TEST(SparseSprite, ATurnedPictureIsNotDrawnAsSquaresWhereTheyWouldReadPastItsEdges)
{
    // A bar along the picture's left edge: the squares around it reach past the edge, where a
    // clamped read would draw the edge texels again. Nothing is drawn, and the caller falls
    // back to the turned tiles.
    sf::Image picture;
    picture.create(96, 96, sf::Color(0, 0, 0, 0));
    for (unsigned y = 20; y < 70; ++y)
        for (unsigned x = 0; x < 6; ++x)
            picture.setPixel(x, y, sf::Color(250, 200, 40, 255));
    LinearPath::Enable(true);
    test::PlainTextureOn plain;
    sf::Texture texture;
    ASSERT_TRUE(LinearPath::Load(texture, picture));
    SparseSprite tiles;
    tiles.Build(TileLayout::FromMask(AlphaMask(picture)));
    sf::Sprite sprite(texture);
    sprite.setOrigin(48.f, 48.f);
    sprite.setPosition(100.f, 100.f);
    sprite.setRotation(3.f);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(200, 200));
    LinearPath::Prepare(target);
    target.clear(sf::Color(30, 60, 90));
    EXPECT_FALSE(tiles.DrawTurnedInCells(target, sprite));
    target.display();
    const sf::Image after = target.getTexture().copyToImage();
    for (unsigned y = 0; y < 200; y += 2)
        for (unsigned x = 0; x < 200; x += 2)
            ASSERT_EQ(after.getPixel(x, y), sf::Color(30, 60, 90)) << x << ", " << y;
    LinearPath::Enable(false);
}
