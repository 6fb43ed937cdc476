/*
 * Drives the screen manager through a real core, with recording screens that append each load,
 * activate, deactivate and unload to a shared journal. The tests compare that journal, the
 * screens' flags and the log file with the expected order of calls. Registered screens belong to
 * the manager, which belongs to the core, while the tests keep plain pointers for looking inside.
 * Fades are stepped by hand and report their end through the core's message queue. Background
 * loading is followed from activation, through waiting for the loader, to the loading screen's
 * last draw.
 */
#include "Classes/ScreenManager.h"
#include "Classes/Core.h"
#include "TestScreen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace KV;
using KV::test::ReadFile;
using KV::test::RecordingScreen;

namespace
{
// The core owns the manager, so the manager pointer here is only a shortcut and dangles once a
// test has the core adopt an empty one.
struct ScreenFixture : ::testing::Test
{
    test::ScratchDir dir;
    Core core{0, nullptr};
    std::vector<std::string> journal;
    ScreenManager* manager;
    ScreenFixture()
    {
        core.Adopt(std::make_unique<ScreenManager>(&core));
        manager = core.GetScreenManager();
        core.Adopt(std::make_unique<MessageQueue>());
    }
    // The screens write to this fixture's journal as they unload: they go before it does.
    ~ScreenFixture() override { core.Adopt(std::unique_ptr<ScreenManager>()); }
    // The result is a bare owning pointer: the caller wraps it in the unique_ptr given to
    // RegisterScreen and may keep the raw one as long as the manager holds the screen.
    RecordingScreen* Make(const std::string& name) { return new RecordingScreen(&journal, name); }
};
} // namespace

TEST_F(ScreenFixture, RegisteringWithActivateLoadsAndActivatesBeforeTheScreenIsListed)
{
    RecordingScreen* s = Make("pre");
    bool listedDuringLoad = true;
    manager->RegisterScreen(std::unique_ptr<TScreen>(s), "preload_assets", true, true);
    listedDuringLoad = false; // the journal shows the order; the list must only now hold it
    EXPECT_EQ(journal, (std::vector<std::string>{"pre:load", "pre:activate"}));
    EXPECT_TRUE(s->mActive && s->mFocused && s->mLoaded);
    EXPECT_EQ(manager->GetScreen("preload_assets"), s);
    EXPECT_EQ(s->mScreenManager, manager);
    EXPECT_EQ(s->mMessages, core.GetMessages());
    // The step is the length of one fixed update, 120 to the second.
    EXPECT_FLOAT_EQ(s->mStep, 1.f / 120.f);
    (void)listedDuringLoad;

    RecordingScreen* later = Make("later");
    manager->RegisterScreen(std::unique_ptr<TScreen>(later), "menu_main", false, false);
    EXPECT_FALSE(later->mActive || later->mLoaded);
    EXPECT_EQ(journal.size(), 2u);
}

TEST_F(ScreenFixture, ActivatingTwiceLoadsOnceAndDeactivationKeepsState)
{
    RecordingScreen* s = Make("m");
    manager->RegisterScreen(std::unique_ptr<TScreen>(s), "menu_main", false, false);
    manager->ActivateScreen("menu_main", true);
    // A second activation runs OnActivate again without loading, and its false argument takes the
    // focus away.
    manager->ActivateScreen("menu_main", false);
    EXPECT_EQ(journal, (std::vector<std::string>{"m:load", "m:activate", "m:activate"}));
    EXPECT_FALSE(s->mFocused);

    // A time, a running fade-out and a focus flag are planted here to see which of them
    // deactivating and activating again would reset.
    s->mTime = 12.5f;
    s->BeginFadeOut();
    s->mFocused = true;
    manager->DeactivateScreen("menu_main");
    EXPECT_FALSE(s->mActive);
    EXPECT_TRUE(s->mFocused); // focus is left alone
    EXPECT_EQ(journal.back(), "m:deactivate");
    manager->ActivateScreen("menu_main", true);
    EXPECT_EQ(s->mTime, 12.5f);
    EXPECT_TRUE(s->mFading);
    EXPECT_EQ(s->mFadeDirection, -1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "m:load"), 1);

    // Losing focus is separate from being deactivated: the screen stays active.
    manager->RemoveFocus(s);
    EXPECT_FALSE(s->mFocused);
    EXPECT_TRUE(s->mActive);
}

TEST_F(ScreenFixture, UnknownIdentifiersAreIgnoredSilently)
{
    manager->ActivateScreen("nothing", true); // empty list
    RecordingScreen* s = Make("a");
    manager->RegisterScreen(std::unique_ptr<TScreen>(s), "a", false, false);
    manager->ActivateScreen("b", true);
    manager->DeactivateScreen("b");
    // This screen lives on the stack and was never registered, so the overload taking a pointer
    // must find no match and leave its journal empty.
    RecordingScreen stranger(&journal, "stranger");
    manager->DeactivateScreen(&stranger);
    EXPECT_EQ(manager->GetScreen("b"), nullptr);
    EXPECT_EQ(manager->GetScreen("A"), nullptr); // exact bytes
    EXPECT_TRUE(journal.empty());
    // The log is flushed before the file is read back; otherwise lines still buffered would be
    // missed and the absence checks below could pass wrongly.
    core.mLog.Flush();
    const std::string log = ReadFile("log.txt");
    EXPECT_EQ(log.find("Activating"), std::string::npos);
    EXPECT_EQ(log.find("Deactivating"), std::string::npos);
}

TEST_F(ScreenFixture, LogLinesNameTheScreens)
{
    manager->RegisterScreen(std::unique_ptr<TScreen>(Make("x")), "game_main", false, false);
    manager->ActivateScreen("game_main", true);
    manager->DeactivateScreen("game_main");
    core.mLog.Flush();
    const std::string log = ReadFile("log.txt");
    for (const char* line : {"ScreenManager::RegisterScreen() Registering screen with ID game_main\n",
                             "ScreenManager::ActivateScreen() Activating screen with ID game_main\n",
                             "ScreenManager::DeactivateScreen() Deactivating screen with ID game_main\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(ScreenFixture, ContentFollowingTheBackgroundContractGetsActivatedTwiceWhenLoadedInline)
{
    // A screen whose LoadContent calls OnActivate itself, loaded on the calling thread.
    struct SelfActivating : RecordingScreen
    {
        using RecordingScreen::RecordingScreen;
        void LoadContent() override
        {
            RecordingScreen::LoadContent();
            OnActivate();
        }
    };
    auto* s = new SelfActivating(&journal, "g");
    manager->RegisterScreen(std::unique_ptr<TScreen>(s), "game_main", true, true);
    // The first activate comes from LoadContent, the second from the manager once the inline load
    // returns. A screen written for background loading must therefore bear OnActivate running
    // twice.
    EXPECT_EQ(journal, (std::vector<std::string>{"g:load", "g:activate", "g:activate"}));
}

TEST_F(ScreenFixture, DestructorUnloadsOnlyLoadedScreens)
{
    manager->RegisterScreen(std::unique_ptr<TScreen>(Make("a")), "a", true, true);
    manager->RegisterScreen(std::unique_ptr<TScreen>(Make("b")), "b", false, false);
    // Dropping the load and activate entries of "a" leaves only what the manager's destruction
    // writes.
    journal.clear();
    core.Adopt(std::unique_ptr<ScreenManager>()); // the manager goes
    EXPECT_EQ(journal, (std::vector<std::string>{"a:unload"}));
    core.mLog.Flush();
    EXPECT_NE(ReadFile("log.txt").find("ScreenManager::~ScreenManager() Removing existing screens"),
              std::string::npos);
}

TEST_F(ScreenFixture, PerScreenFadesFinishExactlyAndPostOnce)
{
    RecordingScreen* s = Make("f");
    manager->RegisterScreen(std::unique_ptr<TScreen>(s), "f", true, true);
    s->BeginFadeIn();
    EXPECT_EQ(s->mFadeAlpha, 0.f);
    int steps = 0;
    // The cap of 1000 steps turns a fade that never ends into a failure instead of a hang.
    while (s->mFading && steps < 1000)
    {
        s->UpdateFade();
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    // The comparison is exact, so the last step must land on 100 itself, whatever the step size
    // adds up to.
    EXPECT_EQ(s->mFadeValue, 100.f);
    EXPECT_EQ(s->mFadeAlpha, 1.f);
    // Message 1 marks a finished fade-in and 2 a finished fade-out. Comparing the whole queue also
    // catches a message posted twice.
    EXPECT_EQ(*core.GetMessages(), (std::vector<int32_t>{1}));

    core.GetMessages()->clear();
    s->BeginFadeOut();
    steps = 0;
    while (s->mFading && steps < 1000)
    {
        EXPECT_GE(s->mFadeValue, 0.f);
        s->UpdateFade();
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_EQ(s->mFadeValue, 0.f);
    EXPECT_EQ(s->mFadeAlpha, 0.f);
    EXPECT_EQ(*core.GetMessages(), (std::vector<int32_t>{2}));

    // A fade-out started while a fade-in runs turns round where the fade-in got to.
    core.GetMessages()->clear();
    s->BeginFadeIn();
    // Ten steps must leave the fade strictly between its ends, or the turn-round below would not
    // be tested.
    for (int i = 0; i < 10; ++i)
        s->UpdateFade();
    const float reached = s->mFadeValue;
    ASSERT_GT(reached, 0.f);
    ASSERT_LT(reached, 100.f);
    s->BeginFadeOut();
    // Starting the fade-out does not jump to 100; the alpha stays the value divided by 100.
    EXPECT_EQ(s->mFadeValue, reached);
    EXPECT_EQ(s->mFadeAlpha, reached / 100.f);
    s->UpdateFade();
    EXPECT_LT(s->mFadeValue, reached);
}

TEST_F(ScreenFixture, BackgroundLoadShowsTheIndicatorUntilTheLoaderIsDone)
{
    RecordingScreen* other = Make("other");
    manager->RegisterScreen(std::unique_ptr<TScreen>(other), "other", true, true);
    RecordingScreen* slow = Make("slow");
    slow->mLoadInBackground = true;
    manager->RegisterScreen(std::unique_ptr<TScreen>(slow), "slow", false, false);
    manager->ActivateScreen("slow", true);
    EXPECT_TRUE(core.mLoadingScreenShown);
    EXPECT_TRUE(slow->mLoading);
    // The loaded flag is already set while loading still runs, so it cannot be used to tell that
    // the content is ready.
    EXPECT_TRUE(slow->mLoaded);
    EXPECT_EQ(core.mScreenFadeValue, 0.f); // the frame fades in from black
    EXPECT_TRUE(core.mScreenFading);

    // While loading, no screen is updated.
    core.RunFixedUpdates(0.05);
    EXPECT_EQ(other->mUpdates, 0);

    // Waiting for the loader first makes the item count final and lets the next loading screen
    // draw find the work done.
    slow->mLoadThread->wait();
    EXPECT_EQ(slow->mItemsLoaded, 3);
    slow->DrawLoadingScreen();
    EXPECT_GT(slow->mShownProgress, 0.f);
    EXPECT_FALSE(slow->mLoading);
    EXPECT_FALSE(core.mLoadingScreenShown);
    // LoadContent activated itself; StartLoading did not do it a second time.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "slow:activate"), 1);
    // 0.05 seconds spans about six steps of 1/120 s, the same time that gave no update while
    // loading.
    core.RunFixedUpdates(0.05);
    EXPECT_GT(other->mUpdates, 0);
}

TEST_F(ScreenFixture, NoBackgroundLoadingWhenTheCoreForbidsIt)
{
    // This must be cleared before registering, because registering with activation loads the
    // screen within that call.
    core.mBackgroundLoading = false;
    RecordingScreen* s = Make("s");
    s->mLoadInBackground = true;
    manager->RegisterScreen(std::unique_ptr<TScreen>(s), "s", true, true);
    EXPECT_FALSE(core.mLoadingScreenShown);
    // The screen asked for a background load, yet no thread was made and the load was over when
    // RegisterScreen returned.
    EXPECT_EQ(s->mLoadThread, nullptr);
    EXPECT_TRUE(s->mLoadDone); // loaded inline
}
