// The arcade background's scrolling rows: each phase wraps by exactly one tile, and the
// hexagon row's brightness follows the phase; the caches' bands.
#include "screens/BackgroundArcade.h"

#include <gtest/gtest.h>

using namespace KV;

TEST(BackgroundArcade, RowPhasesWrapByExactlyOneTile)
{
    BackgroundArcade bg;
    bg.mRasterPhase = 94.9f;
    bg.mHexagonPhase = 79.8f;
    bg.mCurvyPhase = 10.f;
    bg.AdvancePhases();
    EXPECT_NEAR(bg.mRasterPhase, 0.09f, 1e-4f);  // 94.9 + 0.19 - 95
    EXPECT_NEAR(bg.mHexagonPhase, 0.09f, 1e-4f); // 79.8 + 0.29 - 80
    EXPECT_NEAR(bg.mCurvyPhase, 10.16f, 1e-4f);
    // Over a long run every phase stays inside its tile.
    for (int i = 0; i < 100000; ++i)
    {
        bg.AdvancePhases();
        ASSERT_GE(bg.mRasterPhase, 0.f);
        ASSERT_LT(bg.mRasterPhase, 95.f);
        ASSERT_LT(bg.mHexagonPhase, 80.f);
        ASSERT_LT(bg.mCurvyPhase, 35.f);
    }
}

TEST(BackgroundArcade, HexagonBrightnessFollowsThePhase)
{
    BackgroundArcade bg;
    struct Case
    {
        float phase;
        int expected[9];
    };
    const Case cases[] = {
        {0.f, {0, 255, 255, 100, 100, 255, 255, 100, 100}},
        {40.f, {127, 255, 177, 100, 177, 255, 177, 100, 100}},
        {79.f, {251, 255, 101, 100, 253, 255, 101, 100, 100}},
    };
    for (const Case& c : cases)
    {
        bg.mHexagonPhase = c.phase;
        for (int j = 0; j < 9; ++j)
            EXPECT_EQ(bg.HexagonBrightness(j), c.expected[j]) << "phase " << c.phase << " j " << j;
    }
}

TEST(BackgroundArcade, CacheBandEdgesStayOffTheScrollingRows)
{
    // Window heights from small to tall: the edges rise inside the window, no band takes more
    // than about half of it, and no edge cuts a row's shapes (hexagons and raster from 86 to
    // 240, the curvy shapes from 569.5 to 650.5, in a 720-row layout centred in the window).
    for (unsigned int height : {600u, 720u, 768u, 800u, 900u, 1080u, 1440u, 2160u})
    {
        SCOPED_TRACE(height);
        const std::vector<unsigned int> edges = BackgroundArcade::WholeCacheEdges(height);
        ASSERT_EQ(edges.size() + 1, BackgroundArcade::kWholeCacheBands);
        const float v = (static_cast<float>(height) - 720.f) / 2.f;
        unsigned int top = 0;
        for (size_t i = 0; i <= edges.size(); ++i)
        {
            const unsigned int bottom = i < edges.size() ? edges[i] : height;
            EXPECT_GT(bottom, top);
            EXPECT_LE(bottom - top, height * 55 / 100);
            top = bottom;
        }
        for (unsigned int edge : edges)
        {
            const float e = static_cast<float>(edge);
            EXPECT_FALSE(e > 86.f + v && e < 240.f + v) << edge;
            EXPECT_FALSE(e > 569.5f + v && e < 650.5f + v) << edge;
        }
    }
}

TEST(BackgroundArcade, SwayCacheBandsShareTheFilledRowsAndSwayAsTheirTopRow)
{
    // A 10 x 100 picture filled from row `first` down: three bands over the filled rows, each
    // as fast as its top row (h squared, h = 1 - row / 100); an empty picture gets none.
    struct Case
    {
        unsigned int first;
        std::vector<unsigned int> edges;
        std::vector<float> rates;
    };
    const Case cases[] = {{40, {60, 80}, {0.36f, 0.16f, 0.04f}},
                          {0, {33, 66}, {1.f, 0.4489f, 0.1156f}},
                          {100, {}, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        std::vector<sf::Uint8> pixels(10 * 100 * 4, 0);
        for (unsigned int y = c.first; y < 100; ++y)
            pixels[(y * 10 + 3) * 4 + 3] = 255; // one filled texel a row
        const AlphaMask mask(pixels.data(), 10, 100);
        std::vector<unsigned int> edges{7};
        std::vector<float> rates{7.f};
        BackgroundArcade::SwayCacheBands(mask, edges, rates);
        EXPECT_EQ(edges, c.edges);
        ASSERT_EQ(rates.size(), c.rates.size());
        for (size_t i = 0; i < rates.size(); ++i)
            EXPECT_NEAR(rates[i], c.rates[i], 1e-4f) << i;
    }
}
