// The menus' cursor rule: 40 px of pointer travel show the game's cursor.
#include "screens/PointerTracker.h"

#include <gtest/gtest.h>

using namespace KV;

TEST(PointerTracker, FortyPixelsOfTravelTurnTheMouseOn)
{
    PointerTracker tracker;
    bool mouseInUse = false;
    tracker.Reset({500, 500});
    tracker.Step({510, 505}, mouseInUse); // 15
    tracker.Step({500, 519}, mouseInUse); // 24: 39 in all
    EXPECT_FALSE(mouseInUse);
    tracker.Step({501, 519}, mouseInUse); // the 40th pixel
    EXPECT_TRUE(mouseInUse);

    // While the mouse is in use nothing adds up; keys clear it and travel starts from zero.
    tracker.Step({900, 100}, mouseInUse);
    EXPECT_EQ(tracker.mTravel, 0.f);
    mouseInUse = false;
    tracker.Step({930, 100}, mouseInUse);
    EXPECT_FALSE(mouseInUse);

    // Reset forgets where the pointer was: a window re-created elsewhere is no travel.
    tracker.Reset({0, 0});
    tracker.Step({0, 0}, mouseInUse);
    EXPECT_FALSE(mouseInUse);
    EXPECT_EQ(tracker.mTravel, 0.f);
}
