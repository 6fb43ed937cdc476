// Frame stepping through a sprite sheet, headless.
#include "GameClasses/Animation.h"

#include <gtest/gtest.h>

using namespace KV;

TEST(Animation, SheetColumnsAndFramePlaces)
{
    Animation a;
    a.SetSheet(500, 650);
    EXPECT_EQ(a.mColumns, 10);
    EXPECT_EQ(a.mTextureRect, sf::IntRect(0, 0, 500, 650)); // a fresh sprite shows the whole sheet
    a.AddSequence("death", 75, 109, 18, "");
    a.PlaySequence("death");
    EXPECT_EQ(a.mTextureRect, sf::IntRect(250, 350, 50, 50));

    Animation odd;
    odd.SetSheet(520, 650);
    EXPECT_EQ(odd.mColumns, 0);
    odd.AddSequence("glow", 1, 49, 40, "idle");
    odd.PlaySequence("glow");
    EXPECT_EQ(odd.mTextureRect, sf::IntRect(0, 0, 520, 650)); // nothing changes on screen
}

TEST(Animation, StepsOnlyAfterAWholeFrameAndCarriesTheFraction)
{
    Animation a;
    a.SetSheet(500, 650);
    a.AddSequence("glow", 1, 49, 40, "idle");
    a.AddSequence("idle", 0, 0, 100, "");
    a.PlaySequence("glow");
    a.Update(39);
    EXPECT_DOUBLE_EQ(a.mPosition, 1.0);
    EXPECT_DOUBLE_EQ(a.mClockMs, 39.0); // the clock keeps running
    a.Update(2);
    EXPECT_DOUBLE_EQ(a.mPosition, 2.025);
    EXPECT_DOUBLE_EQ(a.mClockMs, 0.0);
    // "glow" hands over to "idle" at the step that reaches frame 49.
    for (int i = 0; i < 400 && a.CurrentSequence() == "glow"; ++i)
        a.Update(1000.0 / 120.0);
    EXPECT_EQ(a.CurrentSequence(), "idle");
    EXPECT_DOUBLE_EQ(a.mPosition, 0.0);
}

TEST(Animation, SequencesStopAndIgnoreRedefinitionAndUnknownNames)
{
    Animation a;
    a.SetSheet(500, 650);
    a.AddSequence("death", 75, 109, 18, "");
    a.AddSequence("glow", 1, 49, 40, "idle");
    a.AddSequence("glow", 60, 70, 10, ""); // ignored: the first definition stays
    EXPECT_EQ(a.Sequences().at("glow").mStart, 1);
    a.PlaySequence("death");
    int steps = 0;
    while (a.IsPlaying() && steps++ < 500)
        a.Update(1000.0 / 120.0);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_GE(a.mPosition, 109.0);
    const sf::IntRect last = a.mTextureRect;
    a.Update(500);
    EXPECT_EQ(a.mTextureRect, last);

    a.PlaySequence("glow");
    a.Update(40);
    a.PlaySequence("nothing");
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(a.mTextureRect, sf::IntRect(100, 0, 50, 50)); // stays on frame 2
}
