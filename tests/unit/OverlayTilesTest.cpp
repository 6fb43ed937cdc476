#include "Effects/OverlayTiles.h"
#include "Effects/BandCache.h"
#include "Effects/SparseSprite.h"
#include "Effects/WideLoops.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace KV;

namespace
{
constexpr unsigned int kW = 150, kH = 110;

// The layer below the overlay (already premultiplied, as the sway's rows come out): translucent
// stripes over transparent texels.
sf::Image Below()
{
    sf::Image image;
    image.create(kW, kH, sf::Color::Transparent);
    for (unsigned y = 0; y < kH; ++y)
        for (unsigned x = 0; x < kW; ++x)
            if ((x / 9 + y / 13) % 3 != 0)
            {
                const sf::Uint8 a = static_cast<sf::Uint8>(60 + (x * 7 + y * 3) % 196);
                image.setPixel(x, y,
                               sf::Color(static_cast<sf::Uint8>(a * (x % 5) / 4),
                                         static_cast<sf::Uint8>(a * (y % 3) / 2), a / 2, a));
            }
    return image;
}

// A front picture (straight alpha): shapes in the lower part, empty above.
sf::Image Front()
{
    sf::Image image;
    image.create(kW, kH, sf::Color(200, 90, 30, 0));
    for (unsigned y = 64; y < kH; ++y)
        for (unsigned x = 0; x < kW; ++x)
            if ((x + y) % 17 < 11)
                image.setPixel(x, y,
                               sf::Color(static_cast<sf::Uint8>(x * 2), static_cast<sf::Uint8>(y * 2), 140,
                                         static_cast<sf::Uint8>(std::min(255u, (y - 64) * 5 + x % 40))));
    return image;
}

// A veil darker towards its edges, dark blue only (no red or green), clear in its middle.
sf::Image Veil(unsigned w, unsigned h)
{
    sf::Image image;
    image.create(w, h, sf::Color::Transparent);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
        {
            const int dx = std::abs(static_cast<int>(x * 2) - static_cast<int>(w));
            const int dy = std::abs(static_cast<int>(y * 2) - static_cast<int>(h));
            const int edge = std::max(dx * 255 / static_cast<int>(w), dy * 255 / static_cast<int>(h));
            if (edge > 200)
                image.setPixel(
                    x, y,
                    sf::Color(0, 0, static_cast<sf::Uint8>(edge % 9), static_cast<sf::Uint8>(edge - 120)));
        }
    return image;
}

sf::Image Opaque()
{
    sf::Image image;
    image.create(kW, kH, sf::Color::Black);
    for (unsigned y = 0; y < kH; ++y)
        for (unsigned x = 0; x < kW; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x + 40), static_cast<sf::Uint8>(200 - y),
                                     static_cast<sf::Uint8>((x * y) % 256), 255));
    return image;
}

// `layer` (premultiplied) laid over `target` by the renderer, unsmoothed.
void DrawPremultiplied(sf::RenderTexture& target, const sf::Image& layer, sf::Vector2f at = {},
                       sf::Vector2f scale = {1.f, 1.f})
{
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(layer));
    sf::Sprite sprite(texture);
    sprite.setPosition(at);
    sprite.setScale(scale);
    target.draw(sprite, sf::RenderStates(BandCache::kPremultipliedOver));
}
} // namespace

// The front picture and the veil laid over rows once give, over a frame, what drawing the rows,
// the front picture and the veil over it one after another gives: the one rounding against three
// keeps them within two levels. The rows come in the orders the sway's cache writes them (blue
// first, bottom-up) as well; the veil at its own size and drawn smaller than its picture (read
// without smoothing, as the renderer reads it; at scales where a pixel's centre falls exactly
// on an edge between texels, 0.9 every ninth row say, the renderer may read either texel).
TEST(OverlayTiles, LaidOverRowsIsWhatDrawingEachLayerInTurnGives)
{
    const sf::Image below = Below(), front = Front(), frame = Opaque();
    const sf::IntRect within(0, 0, kW, kH);
    struct Placement
    {
        sf::Vector2u size;
        sf::Vector2i at;
        sf::Vector2f scale;
    };
    for (const Placement& placement :
         {Placement{{130, 100}, {12, 6}, {1.f, 1.f}}, Placement{{160, 104}, {10, 6}, {0.8f, 0.96f}}})
    {
        SCOPED_TRACE(testing::Message()
                     << "veil scaled by " << placement.scale.x << " x " << placement.scale.y);
        const sf::Image veil = Veil(placement.size.x, placement.size.y);
        const sf::Vector2i veilAt = placement.at;

        sf::RenderTexture reference;
        ASSERT_TRUE(reference.create(kW, kH));
        reference.clear(sf::Color::Transparent);
        DrawPremultiplied(reference, frame);
        DrawPremultiplied(reference, below);
        DrawPremultiplied(reference, SparseSprite::Premultiplied(front));
        DrawPremultiplied(reference, SparseSprite::Premultiplied(veil), sf::Vector2f(veilAt),
                          placement.scale);
        reference.display();
        const sf::Image drawn = reference.getTexture().copyToImage();

        OverlayTiles full, compacted;
        for (OverlayTiles* overlay : {&full, &compacted})
        {
            overlay->Reset(sf::Vector2u(kW, kH));
            overlay->LayOver(front, sf::Vector2i(), within);
            overlay->LayOver(veil, veilAt, within, placement.scale);
        }
        compacted.Compact();
        // The veil's tiles above the front picture keep only blue and alpha.
        EXPECT_LT(compacted.Bytes(), full.Bytes());
        EXPECT_FALSE(compacted.AnyIn(sf::IntRect(40, 36, 50, 20))); // the veil's clear middle

        for (const bool bgra : {false, true})
            for (const bool bottomUp : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "bgra " << bgra << ", bottom-up " << bottomUp);
                const auto rowOf = [&](unsigned int y) { return bottomUp ? kH - 1 - y : y; };
                std::vector<sf::Uint8> rows(kW * kH * 4);
                for (unsigned y = 0; y < kH; ++y)
                    for (unsigned x = 0; x < kW; ++x)
                    {
                        const sf::Color c = below.getPixel(x, y);
                        sf::Uint8* t = &rows[(rowOf(y) * kW + x) * 4];
                        t[0] = bgra ? c.b : c.r;
                        t[1] = c.g;
                        t[2] = bgra ? c.r : c.b;
                        t[3] = c.a;
                    }
                std::vector<sf::Uint8> fromFull = rows, narrow = rows, narrowFromFull = rows;
                compacted.LayOverRows(0, kH, bottomUp, bgra, rows.data());
                full.LayOverRows(0, kH, bottomUp, bgra, fromFull.data());
                // Keeping a tile as blue and alpha changes nothing.
                EXPECT_EQ(rows, fromFull);
                // Nor does the loop taking eight texels at a time where the processor can (the
                // rows are 150 wide: tiles of 32 and one of 22, so every loop's tail is met).
                WideLoops::Use(false);
                compacted.LayOverRows(0, kH, bottomUp, bgra, narrow.data());
                full.LayOverRows(0, kH, bottomUp, bgra, narrowFromFull.data());
                WideLoops::Use(true);
                EXPECT_EQ(rows, narrow);
                EXPECT_EQ(fromFull, narrowFromFull);

                sf::Image laid;
                laid.create(kW, kH);
                for (unsigned y = 0; y < kH; ++y)
                    for (unsigned x = 0; x < kW; ++x)
                    {
                        const sf::Uint8* t = &rows[(rowOf(y) * kW + x) * 4];
                        laid.setPixel(x, y, sf::Color(bgra ? t[2] : t[0], t[1], bgra ? t[0] : t[2], t[3]));
                    }
                sf::RenderTexture target;
                ASSERT_TRUE(target.create(kW, kH));
                target.clear(sf::Color::Transparent);
                DrawPremultiplied(target, frame);
                DrawPremultiplied(target, laid);
                target.display();
                const sf::Image once = target.getTexture().copyToImage();
                EXPECT_LE(test::LargestDifference(drawn, once), 2);
                // And the overlay is there at all: without it the frame would be far off.
                EXPECT_GT(test::LargestDifference(once,
                                                  [&]
                                                  {
                                                      sf::RenderTexture plain;
                                                      plain.create(kW, kH);
                                                      plain.clear(sf::Color::Transparent);
                                                      DrawPremultiplied(plain, frame);
                                                      DrawPremultiplied(plain, below);
                                                      plain.display();
                                                      return plain.getTexture().copyToImage();
                                                  }()),
                          40);
            }
    }
}

// Only the part of the overlay given as seen takes a picture: nothing is laid outside it.
TEST(OverlayTiles, PicturesAreLaidOnlyWithinTheSeenPart)
{
    OverlayTiles overlay;
    overlay.Reset(sf::Vector2u(kW, kH));
    overlay.LayOver(Front(), sf::Vector2i(), sf::IntRect(64, 0, 64, kH));
    EXPECT_FALSE(overlay.AnyIn(sf::IntRect(0, 0, 64, kH)));
    EXPECT_TRUE(overlay.AnyIn(sf::IntRect(64, 64, 32, 32)));
    std::vector<sf::Uint8> rows(kW * kH * 4, 0);
    overlay.LayOverRows(0, kH, false, false, rows.data());
    for (unsigned y = 0; y < kH; ++y)
        for (unsigned x = 0; x < kW; ++x)
            if (x < 64 || x >= 128)
            {
                ASSERT_EQ(rows[(y * kW + x) * 4 + 3], 0) << x << ", " << y;
            }
}
