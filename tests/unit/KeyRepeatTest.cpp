// Auto-repeat of the selector's moves on a counted clock: the times at which repeats fall, the
// frame of the press not counting, release and cancel.
#include "Classes/KeyRepeat.h"

#include <gtest/gtest.h>

#include <vector>

using namespace KV;

namespace
{

// Holds the key for `holdSeconds` (whole steps of `step`) in frames of `stepsPerFrame` updates,
// pressed in the first frame; returns the hold time (from the frame after the press) of every
// repeat.
std::vector<double> RepeatTimes(double step, int stepsPerFrame, double holdSeconds)
{
    KeyRepeat repeat;
    std::vector<double> times;
    double held = 0.0;
    bool first = true;
    const int steps = static_cast<int>(holdSeconds / step + 0.5);
    for (int s = 0; s < steps;)
    {
        repeat.NewFrame();
        if (first)
            repeat.Press();
        for (int i = 0; i < stepsPerFrame && s < steps; ++i, ++s)
        {
            if (!first)
                held += step;
            if (repeat.Step(true, step))
                times.push_back(held);
        }
        first = false;
    }
    return times;
}

} // namespace

TEST(KeyRepeat, FirstAfterDelayThenEveryInterval)
{
    // One update per frame at the game's 120 per second: the first repeat in the update that
    // reaches 170 ms (the 21st), then on the 60 ms schedule.
    const std::vector<double> times = RepeatTimes(1.0 / 120.0, 1, 0.5);
    ASSERT_EQ(times.size(), 6u); // 0.175, 0.233, 0.292, 0.35, 0.408, 0.467 (0.5 s held less one step)
    EXPECT_NEAR(times[0], 21.0 / 120.0, 1e-9);
    for (std::size_t i = 1; i < times.size(); ++i)
    {
        const double due = 0.170 + 0.060 * static_cast<double>(i);
        EXPECT_GE(times[i] + 1e-9, due) << i;
        EXPECT_LT(times[i], due + 1.0 / 120.0) << i;
    }
}

TEST(KeyRepeat, StepSizeAndFramingDoNotChangeTheCount)
{
    // Two seconds held: repeats at 0.17 + k * 0.06 up to 2 s - 30 of them - however the time is
    // cut into updates and frames.
    const struct
    {
        double mStep;
        int mStepsPerFrame;
    } cases[] = {{1.0 / 120.0, 1}, {1.0 / 120.0, 3}, {1.0 / 120.0, 30}, {1.0 / 60.0, 1}, {0.001, 7}};
    for (const auto& c : cases)
    {
        // The frame of the press does not count: hold that frame's updates on top.
        const double hold = 2.0 + c.mStep * c.mStepsPerFrame;
        EXPECT_EQ(RepeatTimes(c.mStep, c.mStepsPerFrame, hold).size(), 31u)
            << "step " << c.mStep << " x " << c.mStepsPerFrame;
    }
}

TEST(KeyRepeat, ASlowPressFrameDoesNotRepeatAtOnce)
{
    // The press is read in a frame that then runs a quarter of a second of updates: no repeat
    // in it, the player only just pressed.
    KeyRepeat repeat;
    repeat.NewFrame();
    repeat.Press();
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(repeat.Step(true, 1.0 / 120.0));
    repeat.NewFrame();
    int repeats = 0;
    for (int i = 0; i < 21; ++i)
        repeats += repeat.Step(true, 1.0 / 120.0) ? 1 : 0;
    EXPECT_EQ(repeats, 1);
}

TEST(KeyRepeat, ReleaseAndCancelStopUntilTheNextPress)
{
    KeyRepeat repeat;
    repeat.NewFrame();
    repeat.Press();
    repeat.NewFrame();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(repeat.Step(true, 0.01));
    EXPECT_FALSE(repeat.Step(false, 0.01));
    EXPECT_FALSE(repeat.Active());
    // Held again without a new press (a press nobody read): nothing.
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(repeat.Step(true, 0.01));

    repeat.NewFrame();
    repeat.Press();
    repeat.NewFrame();
    repeat.Cancel();
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(repeat.Step(true, 0.01));

    // A new press starts the delay afresh.
    repeat.NewFrame();
    repeat.Press();
    repeat.NewFrame();
    int firstAt = -1;
    for (int i = 1; i <= 100 && firstAt < 0; ++i)
        if (repeat.Step(true, 0.01))
            firstAt = i;
    EXPECT_EQ(firstAt, 17);
}
