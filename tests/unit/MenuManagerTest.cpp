// The menu manager's rules: selection wrap-around, value steps and texts, activation once,
// the 60 ms guard after a page switch, the 50 px pointer travel, hover, slider dragging and
// the fade. No font and no window: hit rectangles then have their fixed margins only, and the
// pointer comes from the test.
#include "Classes/MenuManager.h"

#include "Classes/Core.h"
#include "Classes/InputManager.h"
#include "Classes/ScreenManager.h"
#include "TestScreen.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace KV;
using KV::test::RecordingScreen;

namespace
{

sf::Event KeyEvent(sf::Keyboard::Key key)
{
    sf::Event e;
    e.type = sf::Event::KeyPressed;
    e.key.code = key;
    e.key.alt = e.key.control = e.key.shift = e.key.system = false;
    return e;
}

sf::Event MouseEvent(sf::Event::EventType type)
{
    sf::Event e;
    e.type = type;
    e.mouseButton.button = sf::Mouse::Left;
    e.mouseButton.x = e.mouseButton.y = 0;
    return e;
}

struct MenuFixture : ::testing::Test
{
    test::ScratchDir dir;
    Core core{0, nullptr};
    std::vector<std::string> journal;
    RecordingScreen* owner = nullptr;
    MenuManager menu;
    sf::Vector2i pointer{0, 0};
    bool held = false;

    bool toggle = false;
    unsigned choice = 0;
    float slider = 0.5f;

    MenuFixture()
    {
        core.Adopt(std::make_unique<ScreenManager>(&core));
        core.Adopt(std::make_unique<MessageQueue>());
        core.Adopt(std::make_unique<InputManager>(&core));
        owner = new RecordingScreen(&journal, "owner");
        core.GetScreenManager()->RegisterScreen(std::unique_ptr<TScreen>(owner), "owner", true, true);
        core.GetScreenManager()->RegisterScreen(
            std::unique_ptr<TScreen>(new RecordingScreen(&journal, "other")), "other", false, false);
        menu.SetOwner(owner, &core, nullptr);
        menu.mPointerSource = [this] { return pointer; };
        menu.mButtonHeldSource = [this] { return held; };
    }
    // The screens write to this fixture's journal as they unload: they go before it does.
    ~MenuFixture() override { core.Adopt(std::unique_ptr<ScreenManager>()); }

    // Page "main": Button, Toggle, Choice, Slider, PageLink to "second", ScreenLink to
    // "other"; 100 px apart from (100, 100), value column 400.
    void BuildPages()
    {
        menu.AddPage("main");
        MenuPageLayout layout;
        layout.x = 100;
        layout.y = 100;
        layout.valueColumn = 400;
        layout.lineSpacing = 100;
        layout.characterSize = 40;
        menu.SetLayout(layout);
        menu.AddMenuItem(std::make_unique<MenuItem>("button", "Button"));
        menu.AddMenuItem(std::make_unique<MenuItem>("toggle", "Toggle", &toggle));
        menu.AddMenuItem(
            std::make_unique<MenuItem>("choice", "Choice", std::vector<std::string>{"a", "b", "c"}, &choice));
        menu.AddMenuItem(std::make_unique<MenuItem>("slider", "Slider", &slider));
        menu.AddMenuItem(std::make_unique<MenuItem>(MenuItemKind::PageLink, "page", "Page", "second"));
        menu.AddMenuItem(std::make_unique<MenuItem>(MenuItemKind::ScreenLink, "screen", "Screen", "other"));
        menu.AddPage("second");
        menu.SetLayout(layout);
        menu.AddMenuItem(std::make_unique<MenuItem>("back", "Back"));
        menu.SetPage("main");
    }
    void PassGuard() { sf::sleep(sf::milliseconds(MenuManager::kActivationGuardMs + 5)); }
    void Press(sf::Keyboard::Key key)
    {
        core.GetInputManager()->NewFrame();
        core.GetInputManager()->HandleEvent(KeyEvent(key));
    }
    void Release(sf::Keyboard::Key key)
    {
        sf::Event e = KeyEvent(key);
        e.type = sf::Event::KeyReleased;
        core.GetInputManager()->HandleEvent(e);
    }
    void Click()
    {
        core.GetInputManager()->HandleEvent(MouseEvent(sf::Event::MouseButtonPressed));
        core.GetInputManager()->HandleEvent(MouseEvent(sf::Event::MouseButtonReleased));
        core.GetInputManager()->HandleEvent(MouseEvent(sf::Event::MouseButtonPressed));
    }
    int Count(int32_t code) const
    {
        return static_cast<int>(std::count(core.GetMessages()->begin(), core.GetMessages()->end(), code));
    }
};

} // namespace

TEST_F(MenuFixture, SelectionWrapsAroundBothWaysAndFromNone)
{
    menu.AddPage("p");
    for (const char* id : {"a", "b", "c"})
        menu.AddMenuItem(std::make_unique<MenuItem>(id, id));
    menu.SetPage("p");
    struct Case
    {
        int from;
        bool next;
        int to;
    } cases[] = {{2, true, 0}, {0, false, 2}, {-1, false, 2}, {-1, true, 0}, {1, true, 2}, {1, false, 0}};
    for (const Case& c : cases)
    {
        menu.selected = c.from;
        menu.mouseMode = true;
        core.GetMessages()->clear();
        c.next ? menu.SelectNext() : menu.SelectPrevious();
        EXPECT_EQ(menu.selected, c.to) << c.from << (c.next ? " next" : " previous");
        EXPECT_FALSE(menu.mouseMode);
        EXPECT_EQ(*core.GetMessages(), MessageQueue{MenuSelectionMoved});
    }
    // While the menu fades, Up and Down do nothing at all.
    menu.FadeIn(1);
    core.GetMessages()->clear();
    menu.SelectNext();
    EXPECT_EQ(menu.selected, -1);
    EXPECT_TRUE(menu.mouseMode);
    EXPECT_TRUE(core.GetMessages()->empty());
}

TEST(MenuItemValues, StepsAndTexts)
{
    unsigned index = 0;
    MenuItem choice("c", "C", {"one", "two", "three"}, &index);
    choice.ChangeValue(-1);
    EXPECT_EQ(choice.GetValueText(), "three");
    choice.ChangeValue(+1);
    EXPECT_EQ(choice.GetValueText(), "one");
    index = 1;
    choice.ChangeValue(+1);
    EXPECT_EQ(index, 2u);

    struct SliderCase
    {
        float start;
        int direction;
        float value;
        const char* text;
    } sliders[] = {{0.95f, +1, 1.f, "100"}, {0.05f, -1, 0.f, "0"}, {0.7f, 0, 0.7f, "70"},
                   {0.6f, +1, 0.7f, "70"},  {0.f, -1, 0.f, "0"},   {0.504f, 0, 0.504f, "50"}};
    for (const SliderCase& c : sliders)
    {
        float value = c.start;
        MenuItem slider("s", "S", &value);
        if (c.direction != 0)
            slider.ChangeValue(c.direction);
        EXPECT_NEAR(value, c.value, 1e-6) << c.start;
        EXPECT_EQ(slider.GetValueText(), c.text) << c.start;
    }

    bool flag = false;
    MenuItem toggle("t", "T", &flag);
    EXPECT_EQ(toggle.GetValueText(), "OFF");
    toggle.ChangeValue(-1);
    EXPECT_TRUE(flag);
    EXPECT_EQ(toggle.GetValueText(), "ON");

    MenuItem button("b", "B");
    MenuItem link(MenuItemKind::ScreenLink, "l", "L", "menu_credits");
    EXPECT_EQ(button.GetValueText(), "");
    EXPECT_EQ(link.GetValueText(), "");
    EXPECT_EQ(link.targetScreen, "menu_credits");
}

TEST_F(MenuFixture, ReturnOnAToggleFlipsOnceAndIsReportedOnce)
{
    BuildPages();
    menu.selected = 1;
    PassGuard();
    Press(sf::Keyboard::Return);
    menu.Update();
    menu.Update(); // the held key is not a second press
    EXPECT_TRUE(toggle);
    EXPECT_TRUE(menu.WasActivated("toggle"));
    EXPECT_FALSE(menu.WasActivated("toggle"));

    // Two activations before the screen polls: reported once.
    Release(sf::Keyboard::Return);
    Press(sf::Keyboard::Return);
    menu.Update();
    Release(sf::Keyboard::Return);
    Press(sf::Keyboard::Left);
    menu.Update();
    EXPECT_TRUE(toggle); // flipped twice more
    EXPECT_TRUE(menu.WasActivated("toggle"));
    EXPECT_FALSE(menu.WasActivated("toggle"));
}

TEST_F(MenuFixture, LeftAndRightStepValuesButNeverAButton)
{
    BuildPages();
    PassGuard();
    menu.selected = 0;
    for (sf::Keyboard::Key k : {sf::Keyboard::Right, sf::Keyboard::Left})
    {
        Press(k);
        menu.Update();
        Release(k);
    }
    EXPECT_FALSE(menu.WasActivated("button"));

    menu.selected = 2; // choice a, b, c
    Press(sf::Keyboard::Left);
    menu.Update();
    Release(sf::Keyboard::Left);
    EXPECT_EQ(choice, 2u);
    EXPECT_TRUE(menu.WasActivated("choice"));

    menu.selected = 3; // slider at 0.5
    Press(sf::Keyboard::Right);
    menu.Update();
    EXPECT_NEAR(slider, 0.6f, 1e-6);
    EXPECT_TRUE(menu.WasActivated("slider"));
}

TEST_F(MenuFixture, ActivationWaitsSixtyMillisecondsAfterAPageSwitchAndLeavesTheKeyUnconsumed)
{
    BuildPages();
    menu.selected = 1;
    Press(sf::Keyboard::Return);
    menu.Update();
    EXPECT_FALSE(toggle);
    EXPECT_FALSE(menu.WasActivated("toggle"));
    PassGuard();
    menu.Update();
    EXPECT_TRUE(toggle) << "the press waited for the guard instead of being eaten";

    // The PageLink switches at once and restarts the guard: the same key press does not
    // reach the new page's first item.
    Release(sf::Keyboard::Return);
    menu.selected = 4;
    Press(sf::Keyboard::Return);
    menu.Update();
    EXPECT_EQ(menu.GetPageName(), "second");
    EXPECT_EQ(menu.selected, 0);
    EXPECT_TRUE(menu.WasActivated("page"));
    Release(sf::Keyboard::Return);
    Press(sf::Keyboard::Return);
    menu.Update();
    EXPECT_FALSE(menu.WasActivated("back"));
    EXPECT_TRUE(core.GetInputManager()->KeyPressed(sf::Keyboard::Return));
}

TEST_F(MenuFixture, NoActivationWithoutTheOwnersFocus)
{
    BuildPages();
    PassGuard();
    owner->mFocused = false;
    menu.selected = 1;
    Press(sf::Keyboard::Return);
    menu.Update();
    EXPECT_FALSE(toggle);
}

TEST_F(MenuFixture, PointerTakesOverAfterFiftyPixelsOfTravel)
{
    BuildPages();
    menu.selected = 2;
    pointer = {0, 0};
    menu.Update(); // first reading: no travel
    // 49 px in two moves: the keyboard selection stays.
    for (sf::Vector2i p : {sf::Vector2i{20, 10}, sf::Vector2i{30, 19}})
    {
        pointer = p;
        menu.Update();
    }
    EXPECT_FALSE(menu.mouseMode);
    EXPECT_EQ(menu.selected, 2);
    core.GetMessages()->clear();
    // The 50th pixel: the pointer rules, and it is over no item.
    pointer = {31, 19};
    menu.Update();
    EXPECT_TRUE(menu.mouseMode);
    EXPECT_EQ(menu.selected, -1);
    // Onto item 0's caption rectangle (from 94, 94).
    pointer = {100, 100};
    menu.Update();
    EXPECT_EQ(menu.selected, 0);
    EXPECT_EQ(Count(MenuSelectionMoved), 1);
    menu.Update(); // resting there: no further message
    EXPECT_EQ(Count(MenuSelectionMoved), 1);
    // Item 1's value rectangle ("OFF" has no width without a font: 12 x 12 at 494, 194).
    pointer = {500, 200};
    menu.Update();
    EXPECT_EQ(menu.selected, 1);
    // The slider's rectangle reaches 80 px left of its value column.
    pointer = {100 + 400 - 80, 400 - 4};
    menu.Update();
    EXPECT_EQ(menu.selected, 3);

    // Keys take over again; travel starts from zero.
    menu.SelectNext();
    EXPECT_FALSE(menu.mouseMode);
    EXPECT_EQ(menu.selected, 4);
    pointer = {100 + 400 - 80 + 49, 400 - 4};
    menu.Update();
    EXPECT_FALSE(menu.mouseMode);
    EXPECT_EQ(menu.selected, 4);
}

TEST_F(MenuFixture, HoverNeedsFocusAndNoFade)
{
    BuildPages();
    menu.mouseMode = true;
    pointer = {100, 100};
    core.mHasFocus = false;
    menu.Update();
    EXPECT_EQ(menu.selected, -1);
    core.mHasFocus = true;
    menu.FadeIn(1);
    menu.Update();
    EXPECT_EQ(menu.selected, -1);
    while (menu.IsFading())
        menu.UpdateFade();
    menu.Update();
    EXPECT_EQ(menu.selected, 0);
}

TEST_F(MenuFixture, ClickingTheSliderBarSetsAndDragsTheValue)
{
    BuildPages();
    PassGuard();
    menu.mouseMode = true;
    const int barStart = 100 + 400 + 10; // value column + 10 px
    const int sliderY = 400 + 10;
    struct Case
    {
        int px;
        float value;
    } clicks[] = {{barStart - 20, 0.f},
                  {barStart, 0.f},
                  {barStart + 125, 0.5f},
                  {barStart + 250, 1.f},
                  {barStart + 255, 1.f}};
    for (const Case& c : clicks)
    {
        slider = 0.3f;
        pointer = {c.px, sliderY};
        menu.Update(); // hover onto the slider
        ASSERT_EQ(menu.selected, 3) << c.px;
        Click();
        held = true;
        menu.Update();
        EXPECT_NEAR(slider, c.value, 1e-6) << c.px;
        held = false;
        menu.Update(); // released: the drag ends
    }

    // Drag: press at the middle, move right by 50 px, then left by 100 px.
    pointer = {barStart + 125, sliderY};
    menu.Update();
    Click();
    held = true;
    menu.Update();
    EXPECT_NEAR(slider, 0.5f, 1e-6);
    pointer = {barStart + 175, sliderY};
    menu.Update();
    EXPECT_NEAR(slider, 0.7f, 1e-5);
    pointer = {barStart + 75, sliderY};
    menu.Update();
    EXPECT_NEAR(slider, 0.3f, 1e-5);
    // Past the end it stops at 0.
    pointer = {barStart - 200, sliderY};
    menu.Update();
    EXPECT_NEAR(slider, 0.f, 1e-6);
    // Released: moving no longer changes it.
    held = false;
    menu.Update();
    pointer = {barStart + 200, sliderY};
    menu.Update();
    EXPECT_NEAR(slider, 0.f, 1e-6);
    EXPECT_TRUE(menu.WasActivated("slider"));

    // A click on the slider's caption leaves the value alone.
    slider = 0.4f;
    pointer = {100, 400};
    menu.Update();
    ASSERT_EQ(menu.selected, 3);
    Click();
    held = true;
    menu.Update();
    EXPECT_NEAR(slider, 0.4f, 1e-6);
    held = false;
}

TEST_F(MenuFixture, ScreenLinkActivatesItsScreenWithFocusAndTheOwnerStaysActive)
{
    BuildPages();
    PassGuard();
    menu.selected = 5;
    Press(sf::Keyboard::Return);
    menu.Update();
    TScreen* other = core.GetScreenManager()->GetScreen("other");
    EXPECT_TRUE(other->mActive && other->mFocused);
    EXPECT_TRUE(owner->mActive);
    EXPECT_TRUE(menu.WasActivated("screen"));
}

TEST_F(MenuFixture, FadeStepsAndMessages)
{
    BuildPages();
    // Fade-out at speed 1: 3.33 at the first step, never less than 0.8, 73 steps in all,
    // MenuFadeOutDone exactly once, then the menu is hidden.
    menu.FadeOut(1);
    EXPECT_EQ(Count(MenuFadeOutStarted), 1);
    EXPECT_EQ(menu.selected, -1);
    EXPECT_TRUE(menu.mouseMode);
    menu.UpdateFade();
    EXPECT_NEAR(menu.progress, 100.f / 30.f, 1e-4);
    EXPECT_EQ(menu.alpha, static_cast<int>((100.f - menu.progress) / 100.f * 255.f));
    int steps = 1;
    float last = menu.progress;
    while (menu.IsFading())
    {
        menu.UpdateFade();
        ++steps;
        if (menu.IsFading())
        {
            EXPECT_GE(menu.progress - last, 0.8f - 1e-5f);
        }
        last = menu.progress;
        ASSERT_LT(steps, 1000);
    }
    EXPECT_EQ(steps, 73);
    EXPECT_EQ(Count(MenuFadeOutDone), 1);
    EXPECT_FALSE(menu.visible);
    EXPECT_EQ(menu.alpha, 0);
    for (int i = 0; i < 5; ++i)
        menu.UpdateFade();
    EXPECT_EQ(Count(MenuFadeOutDone), 1);

    // Faster fades take fewer steps; a fade-in makes the menu visible at once with alpha 0.
    struct Case
    {
        float speed;
        int steps;
    } cases[] = {{1.f, 73}, {2.f, 0}, {3.f, 0}};
    int previous = 1000;
    for (const Case& c : cases)
    {
        core.GetMessages()->clear();
        menu.FadeIn(c.speed);
        EXPECT_TRUE(menu.visible);
        EXPECT_EQ(menu.alpha, 0);
        int n = 0;
        while (menu.IsFading())
        {
            menu.UpdateFade();
            ++n;
        }
        if (c.steps)
        {
            EXPECT_EQ(n, c.steps);
        }
        EXPECT_LT(n, previous) << c.speed;
        previous = n;
        EXPECT_EQ(*core.GetMessages(), (MessageQueue{MenuFadeInStarted, MenuFadeInDone}));
        EXPECT_EQ(menu.alpha, 255);
    }
}

TEST_F(MenuFixture, AMenuThatAnswersWhileFadingInTurnsItsFadeRoundWhereItIs)
{
    BuildPages();
    menu.mInputWhileFadingIn = true;
    menu.FadeIn(1);
    for (int i = 0; i < 10; ++i)
        menu.UpdateFade();
    ASSERT_TRUE(menu.IsFading());
    EXPECT_TRUE(menu.TakesInput());
    menu.SelectNext();
    EXPECT_EQ(menu.selected, 0);

    // Chosen half-way in: the fade-out starts from the alpha reached, never from full view.
    const int reached = menu.alpha;
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 255);
    menu.FadeOut(1);
    EXPECT_NEAR(menu.alpha, reached, 1);
    EXPECT_FALSE(menu.TakesInput());
    menu.SelectNext();
    EXPECT_EQ(menu.selected, -1);
    int last = menu.alpha, steps = 0;
    while (menu.IsFading() && steps < 1000)
    {
        menu.UpdateFade();
        EXPECT_LE(menu.alpha, last);
        last = menu.alpha;
        ++steps;
    }
    EXPECT_LT(steps, 73);
    EXPECT_EQ(Count(MenuFadeOutDone), 1);
    EXPECT_FALSE(menu.visible);

    // Without the setting a fading menu takes nothing, as ever.
    menu.mInputWhileFadingIn = false;
    menu.FadeIn(1);
    menu.UpdateFade();
    EXPECT_FALSE(menu.TakesInput());
}

TEST_F(MenuFixture, UnknownPageChangesNothingAndInsertingFirstKeepsTheSelection)
{
    BuildPages();
    menu.selected = 2;
    menu.SetPage("nowhere");
    EXPECT_EQ(menu.GetPageName(), "main");
    EXPECT_EQ(menu.selected, 2);
    menu.AddMenuItemFirst(std::make_unique<MenuItem>("first", "First"));
    EXPECT_EQ(menu.GetItems().front()->id, "first");
    EXPECT_EQ(menu.GetItems()[static_cast<std::size_t>(menu.selected)]->id, "choice");
    EXPECT_EQ(menu.GetItemPosition(1, true), sf::Vector2f(100.f, 200.f));
    EXPECT_EQ(menu.GetItemPosition(1, false), sf::Vector2f(500.f, 200.f));
}

TEST(MenuManagerDeath, NullItemIsAProgrammingError)
{
    MenuManager menu;
    menu.AddPage("p");
    EXPECT_DEATH(menu.AddMenuItem(nullptr), "MenuManager::AddMenuItem\\(\\) MenuItem provided is null");
}

TEST_F(MenuFixture, AClickOnEmptySpaceDoesNotActivateTheItemThePointerIsDraggedOnto)
{
    BuildPages();
    PassGuard();
    menu.mouseMode = true;
    pointer = {20, 20};
    menu.Update();
    ASSERT_EQ(menu.selected, -1);
    core.GetInputManager()->HandleEvent(MouseEvent(sf::Event::MouseButtonPressed));
    menu.Update();
    pointer = {100, 100}; // onto the Button, button still held
    menu.Update();
    menu.Update();
    EXPECT_EQ(menu.selected, 0);
    EXPECT_FALSE(menu.WasActivated("button"));
    // A real click on it does activate it.
    core.GetInputManager()->HandleEvent(MouseEvent(sf::Event::MouseButtonReleased));
    core.GetInputManager()->HandleEvent(MouseEvent(sf::Event::MouseButtonPressed));
    menu.Update();
    EXPECT_TRUE(menu.WasActivated("button"));
}
