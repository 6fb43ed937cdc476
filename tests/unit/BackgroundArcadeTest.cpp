// The arcade background's scrolling rows: each phase wraps by exactly one tile, and the
// hexagon row's brightness follows the phase.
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
