/*
 * Drives the main loop's rules one piece at a time, without a window, and then checks some static
 * rules of the core with tables. Frame time goes into RunFixedUpdates, which turns it into whole
 * steps for the active screens and the screen-wide fade. Messages wait in a shared queue until
 * DeliverMessages hands them to the screens that are ready and empties it; a finished fade posts
 * its own message there. Recording screens keep what reached them, so tests compare counts and
 * sequences, and those about messages must first wait out the activation guard.
 */
#include "Classes/Core.h"
#include "Classes/ScreenManager.h"
#include "TestScreen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace KV;
using KV::test::RecordingScreen;

namespace
{
// A core with a screen manager and a message queue but no window: enough to drive the
// loop's rules one piece at a time.
struct LoopFixture : ::testing::Test
{
    test::ScratchDir dir;
    Core core{0, nullptr};
    // Members are destroyed in reverse order, so this goes before the core, which would still own
    // the screens if the destructor did not drop the manager first.
    std::vector<std::string> journal;
    LoopFixture()
    {
        core.Adopt(std::make_unique<ScreenManager>(&core));
        core.Adopt(std::make_unique<MessageQueue>());
        // At 120 updates a second a step is about 8.33 ms, and the update counts expected below
        // rest on it.
        core.mStepSeconds = 1.0 / core.mUpdatesPerSecond;
    }
    // The screens write to this fixture's journal as they unload: they go before it does.
    ~LoopFixture() override { core.Adopt(std::unique_ptr<ScreenManager>()); }
    RecordingScreen* Add(const std::string& id, bool activate)
    {
        auto* s = new RecordingScreen(&journal, id);
        // The manager takes ownership here. The raw pointer returned stays valid only until the
        // fixture drops the manager.
        core.GetScreenManager()->RegisterScreen(std::unique_ptr<TScreen>(s), id, activate, activate);
        return s;
    }
    // Lets the 50 ms activation guard pass for every screen registered so far.
    static void WaitPastActivationGuard() { sf::sleep(sf::milliseconds(60)); }
};
} // namespace

TEST_F(LoopFixture, StallRunsThirtyUpdatesAndKeepsTheRemainderBelowOneStep)
{
    RecordingScreen* s = Add("a", true);
    // A full second is worth 120 steps, but one call runs at most 30 and the rest is dropped, so a
    // stall is not made up for later.
    EXPECT_EQ(core.RunFixedUpdates(1.0), 30);
    EXPECT_EQ(s->mUpdates, 30);
    EXPECT_LT(core.mAccumulator, core.mStepSeconds);
    EXPECT_GE(core.mAccumulator, 0.0);
    // Screen time advances by 5 per second of updates: 30 steps of 5/120 make 1.25.
    EXPECT_NEAR(s->mTime, 30 * 5.f / 120.f, 1e-4);
}

TEST_F(LoopFixture, ShortFramesStillAdvanceByTheSmallestFrameTime)
{
    // 9/1100 s is just under one step: the first tiny frame runs nothing, the second one update.
    EXPECT_EQ(core.RunFixedUpdates(0.0001), 0);
    EXPECT_NEAR(core.mAccumulator, 9.0 / 1100.0, 1e-12);
    // A frame counts as at least 9/1100 s, about 8.18 ms. Two of them add up to 16.36 ms, enough
    // for one step of 8.33 ms but not for two.
    EXPECT_EQ(core.RunFixedUpdates(0.0), 1);
    // One update's worth exactly.
    core.mAccumulator = 0;
    // The frame equals the step exactly, so an update must run at equality and not only beyond it.
    EXPECT_EQ(core.RunFixedUpdates(1.0 / 120.0), 1);
}

TEST_F(LoopFixture, InactiveAndLoadingScreensAreNotUpdated)
{
    RecordingScreen* idle = Add("idle", false);
    RecordingScreen* busy = Add("busy", true);
    busy->mLoading = true;
    core.RunFixedUpdates(0.1);
    EXPECT_EQ(idle->mUpdates, 0);
    EXPECT_EQ(idle->mTime, 0.f);
    EXPECT_EQ(busy->mUpdates, 0);
    EXPECT_GT(busy->mTime, 0.f); // time runs for every active screen
}

TEST_F(LoopFixture, MessagesGoToEveryReadyScreenInOrderIncludingEchoesOfTheSameFrame)
{
    RecordingScreen* a = Add("a", true);
    RecordingScreen* b = Add("b", true);
    RecordingScreen* off = Add("off", false);
    // While handling 3, this screen posts 9. It lands behind the waiting 4, so the queue grows
    // while it is being walked and delivery has to continue to the new end, giving 3, 4, 9.
    a->mEchoOn = 3;
    a->mEchoWith = 9;
    WaitPastActivationGuard();
    core.GetMessages()->push_back(3);
    core.GetMessages()->push_back(4);
    core.DeliverMessages();
    EXPECT_EQ(a->mMessagesSeen, (std::vector<int32_t>{3, 4, 9}));
    EXPECT_EQ(b->mMessagesSeen, (std::vector<int32_t>{3, 4, 9}));
    EXPECT_TRUE(off->mMessagesSeen.empty());
    EXPECT_TRUE(core.GetMessages()->empty());
}

TEST_F(LoopFixture, FreshlyActivatedScreensWaitFiftyMilliseconds)
{
    RecordingScreen* host = Add("host", true);
    RecordingScreen* late = Add("late", false);
    host->mActivateOn = 1;
    host->mActivateId = "late";
    WaitPastActivationGuard();

    // "late" is activated while message 1 is delivered: it must not see 1 nor 2 this frame.
    core.GetMessages()->push_back(1);
    core.GetMessages()->push_back(2);
    core.DeliverMessages();
    EXPECT_TRUE(late->mActive);
    EXPECT_TRUE(late->mMessagesSeen.empty());
    EXPECT_EQ(host->mMessagesSeen, (std::vector<int32_t>{1, 2}));

    core.GetMessages()->push_back(5);
    core.DeliverMessages(); // still inside its first 50 ms
    EXPECT_TRUE(late->mMessagesSeen.empty());
    WaitPastActivationGuard();
    core.GetMessages()->push_back(6);
    core.DeliverMessages();
    // Only 6 arrives: messages 2 and 5 were discarded for this screen, not held back until its
    // guard had passed.
    EXPECT_EQ(late->mMessagesSeen, (std::vector<int32_t>{6}));
}

TEST_F(LoopFixture, BackgroundLoadBlocksMessagesToEveryone)
{
    RecordingScreen* a = Add("a", true);
    WaitPastActivationGuard();
    core.mLoadingScreenShown = true;
    core.GetMessages()->push_back(3);
    core.DeliverMessages();
    EXPECT_TRUE(a->mMessagesSeen.empty());
    EXPECT_TRUE(core.GetMessages()->empty()); // removed all the same
}

TEST_F(LoopFixture, ScreenWideFadeToOneTakes95StepsAndPostsFiveOnce)
{
    core.mScreenFadeValue = 0.f;
    core.mScreenFadeTarget = 1.f;
    core.mScreenFadeSpeed = 1.f;
    core.mScreenFading = true;
    int steps = 0;
    // The limit of 1000 keeps a fade that never ends from hanging the test.
    while (core.mScreenFading && steps < 1000)
    {
        core.UpdateScreenFade();
        ++steps;
    }
    EXPECT_EQ(steps, 95);
    // An exact comparison: the fade has to land on its target, neither just short of it nor past
    // it. The 95 steps last about 0.79 s.
    EXPECT_EQ(core.mScreenFadeValue, 1.f);
    EXPECT_EQ(*core.GetMessages(), (std::vector<int32_t>{5}));
}

TEST_F(LoopFixture, ScreenWideFadeToBlackPostsSixAndFasterSpeedsFinishSooner)
{
    struct Case
    {
        float speed;
        int maxSteps;
    };
    for (const Case c : {Case{1.f, 95}, Case{3.f, 60}})
    {
        // Empties the queue of the previous case's message, or the second case would find two
        // sixes.
        core.GetMessages()->clear();
        core.mScreenFadeValue = 1.f;
        core.mScreenFadeTarget = 0.f;
        core.mScreenFadeSpeed = c.speed;
        core.mScreenFading = true;
        int steps = 0;
        while (core.mScreenFading && steps < 1000)
        {
            core.UpdateScreenFade();
            // Checked at every step, because a fast fade could dip below zero before it is set to
            // its target.
            EXPECT_GE(core.mScreenFadeValue, 0.f);
            ++steps;
        }
        EXPECT_LE(steps, c.maxSteps) << "speed " << c.speed;
        EXPECT_EQ(core.mScreenFadeValue, 0.f);
        EXPECT_EQ(*core.GetMessages(), (std::vector<int32_t>{6}));
    }
}

TEST_F(LoopFixture, FadeRunsInsideFixedUpdates)
{
    core.mScreenFadeValue = 0.f;
    core.mScreenFadeTarget = 1.f;
    core.mScreenFadeSpeed = 1.f;
    core.mScreenFading = true;
    // A quarter of a second is also the most one call runs. 30 steps fall short of the 95 a fade
    // needs; the three further calls bring the total to 120.
    core.RunFixedUpdates(0.25); // 30 steps
    EXPECT_TRUE(core.mScreenFading);
    EXPECT_GT(core.mScreenFadeValue, 0.f);
    for (int i = 0; i < 3; ++i)
        core.RunFixedUpdates(0.25);
    EXPECT_FALSE(core.mScreenFading);
    EXPECT_EQ(core.mScreenFadeValue, 1.f);
}

TEST_F(LoopFixture, QuitKeepsTheLastExitCode)
{
    core.mRunning = true;
    core.Quit(-1);
    core.Quit(0);
    // A later call overwrites the code of an earlier one, so -1 is lost here.
    EXPECT_EQ(core.mExitCode, 0);
    EXPECT_FALSE(core.mRunning);
}

TEST(CoreRules, GpuCheckMessage)
{
    EXPECT_EQ(Core::GpuCheckMessage(16384, true), "");
    const std::string small = Core::GpuCheckMessage(1024, true);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(small.rfind("Your graphics card doesn't support required maximum texture size.\n\n", 0), 0u);
    EXPECT_NE(small.find("Your card: support up to 1024 pixels\n"), std::string::npos);
    EXPECT_NE(small.find("Required: minimum 2048 pixels.\n\n"), std::string::npos);
    EXPECT_EQ(small.find("GLSL"), std::string::npos);
    const std::string both = Core::GpuCheckMessage(512, false);
    EXPECT_NE(both.find("Your graphics card doesn't support GLSL shaders.\n\n"), std::string::npos);
    EXPECT_LT(both.find("maximum texture size"), both.find("GLSL"));
    const std::string advice = "Please update your graphics card drivers and/or upgrade your graphics card.";
    EXPECT_EQ(both.substr(both.size() - advice.size()), advice);
    // Exactly 2048 pixels is enough, so only the shader paragraph and the closing advice remain.
    EXPECT_EQ(Core::GpuCheckMessage(2048, false),
              "Your graphics card doesn't support GLSL shaders.\n\n" + advice);
}

TEST(CoreRules, SoftwareRenderersAreRecognisedByName)
{
    // The AMD name contains LLVM as well, so that word alone must not mark a software renderer. An
    // empty name counts as hardware.
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"SwiftShader Device (Subzero)", true},
        {"GDI Generic", true},
        {"Microsoft Basic Render Driver", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Core::IsSoftwareRenderer(c.first), c.second) << c.first;
}

TEST(CoreRules, DefaultDisplaySizeFromTheDesktop)
{
    struct Case
    {
        unsigned w, h, outW, outH;
        const char* line;
    };
    // The shape of the desktop decides, not its size: 1680 by 1050 is 1.6, hence 16:10. 1280 by
    // 1024 is 1.25, matches none of the three and falls back to the 4:3 size.
    const Case cases[] = {
        {1920, 1080, 1280, 720, "Detected a 16:9 resolution..."},
        {1680, 1050, 1280, 800, "Detected a 16:10 resolution..."},
        {1600, 1200, 1024, 768, "Detected a 4:3 resolution..."},
        {2560, 1080, 1024, 768, "Detected an unknown/unsupported resolution. Defaulting to 4:3..."},
        {1280, 1024, 1024, 768, "Detected an unknown/unsupported resolution. Defaulting to 4:3..."},
    };
    for (const Case& c : cases)
    {
        std::string line;
        EXPECT_EQ(Core::DefaultDisplaySize(c.w, c.h, &line), sf::Vector2u(c.outW, c.outH))
            << c.w << "x" << c.h;
        EXPECT_EQ(line, c.line);
    }
}

TEST(CoreRules, ScreenshotNumbersSkipForeignNames)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Core::NextScreenshotNumber(V{}), 1);
    // The next number is the highest plus one, so the gap between 1 and 7 is not filled.
    EXPECT_EQ(Core::NextScreenshotNumber(V{"screenshot1.png", "screenshot7.png"}), 8);
    // Only screenshot12.png counts. A missing, negative or non-numeric number, another extension,
    // or a number too large for 32 bits is passed over, which leaves 12 + 1 = 13.
    EXPECT_EQ(Core::NextScreenshotNumber(V{"a.png", "screenshot.png", "screenshotX.png", "notes.txt",
                                           "screenshot3.jpg", "screenshot12.png", "screenshot-4.png",
                                           "screenshot99999999999999.png"}),
              13);
}
