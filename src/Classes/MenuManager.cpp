/*
 * Runs a text menu of named pages: it owns the items, tracks one selection, edits values, fades
 * and draws. Update samples the pointer, moves a running slider drag, finds the hovered item and
 * then turns confirm or left/right into Record and Activate on the selected item. Record queues
 * the item's id until WasActivated takes it, and Post appends message codes to the core's list.
 * The selection and the drag index count into mItems, a raw-pointer view of the current page. A
 * page must exist before items or a layout are added, and a fade advances only through UpdateFade.
 */
#include "Classes/MenuManager.h"

#include "Classes/Core.h"
#include "Classes/InputManager.h"
#include "Classes/ScreenManager.h"
#include "Effects/LinearPath.h"
#include "Interfaces/TScreen.h"
#include "Platform/Gamepad.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace KV
{

namespace
{
// Slider geometry: the knob travels 250 px, starting 10 px into the value column.
constexpr float kSliderTravel = 250.f;
constexpr float kSliderStart = 10.f;

// intersects needs an overlap with a real area, so the empty rectangle that ValueRect returns for
// a button or page link is never hit.
bool Overlaps(const sf::FloatRect& rect, const sf::Vector2i& point)
{
    // The pointer is a 1 x 1 rectangle.
    return rect.intersects(sf::FloatRect(static_cast<float>(point.x), static_cast<float>(point.y), 1.f, 1.f));
}
} // namespace

MenuManager::MenuManager() = default;

MenuManager::~MenuManager() = default;

void MenuManager::SetOwner(TScreen* owner, Core* core, sf::RenderWindow* window)
{
    mOwner = owner;
    mCore = core;
    mWindow = window;
}

// Makes the new page current, so that the AddMenuItem and SetLayout calls that follow fill it. The
// working layout, the selection and the activation guard keep their old values until SetPage runs.
void MenuManager::AddPage(const std::string& name)
{
    // Growing mPages may move the pages, so a reference from PageLayout must not be kept across
    // this call. The MenuItem pointers stay good because the items live on the heap.
    mPages.push_back(Page());
    mPages.back().name = name;
    mPageIndex = static_cast<int>(mPages.size()) - 1;
    mPageName = name;
    RefreshItemList();
}

void MenuManager::SetPage(const std::string& name)
{
    // The search stops at the first match, so a second page with the same name cannot be reached
    // by name.
    for (std::size_t i = 0; i < mPages.size(); ++i)
    {
        if (mPages[i].name != name)
            continue;
        mPageIndex = static_cast<int>(i);
        mPageName = name;
        RefreshItemList();
        selected = mItems.empty() ? -1 : 0;
        const MenuPageLayout& layout = mPages[i].layout;
        x = layout.x;
        y = layout.y;
        valueColumn = layout.valueColumn;
        lineSpacing = layout.lineSpacing;
        font = layout.font;
        characterSize = layout.characterSize;
        // A drag belongs to an item of the page being left.
        mDragging = false;
        // Starts the guard time during which Update ignores activations.
        mPageClock.restart();
        return;
    }
}

// Writing through the returned reference changes only the stored page. Drawing and hit tests use
// the working copy, which follows at the next SetPage or SetLayout.
MenuPageLayout& MenuManager::PageLayout()
{
    assert(mPageIndex >= 0 && "MenuManager::PageLayout() No page has been added");
    return mPages[static_cast<std::size_t>(mPageIndex)].layout;
}

void MenuManager::SetLayout(const MenuPageLayout& layout)
{
    PageLayout() = layout;
    x = layout.x;
    y = layout.y;
    valueColumn = layout.valueColumn;
    lineSpacing = layout.lineSpacing;
    font = layout.font;
    characterSize = layout.characterSize;
}

// Has to run after each change to the current page or to its items, since every index and hit test
// goes through mItems. Without a page the list is left empty.
void MenuManager::RefreshItemList()
{
    mItems.clear();
    if (mPageIndex < 0)
        return;
    for (const auto& item : mPages[static_cast<std::size_t>(mPageIndex)].items)
        mItems.push_back(item.get());
}

void MenuManager::AddMenuItem(std::unique_ptr<MenuItem> item)
{
    assert(item != NULL && "MenuManager::AddMenuItem() MenuItem provided is null");
    assert(mPageIndex >= 0 && "MenuManager::AddMenuItem() No page to add the item to");
    mPages[static_cast<std::size_t>(mPageIndex)].items.push_back(std::move(item));
    RefreshItemList();
}

void MenuManager::AddMenuItemFirst(std::unique_ptr<MenuItem> item)
{
    assert(item != NULL && "MenuManager::AddMenuItem() MenuItem provided is null");
    assert(mPageIndex >= 0 && "MenuManager::AddMenuItem() No page to add the item to");
    auto& items = mPages[static_cast<std::size_t>(mPageIndex)].items;
    items.insert(items.begin(), std::move(item));
    RefreshItemList();
    // The selection stays on the item it was on.
    if (selected >= 0)
        ++selected;
    // The drag index moves along with the selection, because Update drops a drag whose index
    // differs from the selected one.
    if (mDragging)
        ++mDragIndex;
}

void MenuManager::SelectNext()
{
    if (!TakesInput() || mItems.empty())
        return;
    // Leaving mouse mode keeps Update from overwriting this choice with whatever lies under the
    // pointer.
    mouseMode = false;
    Post(MenuSelectionMoved);
    // With nothing selected, -1 becomes 0, so the first press lands on the first item.
    ++selected;
    if (selected >= static_cast<int>(mItems.size()))
        selected = 0;
}

void MenuManager::SelectPrevious()
{
    if (!TakesInput() || mItems.empty())
        return;
    mouseMode = false;
    Post(MenuSelectionMoved);
    // Both 0 and -1 (nothing selected) end up below zero and wrap to the last item.
    --selected;
    if (selected < 0)
        selected = static_cast<int>(mItems.size()) - 1;
}

// Takes the id out of the queue. Record holds an id at most once, so two activations between two
// polls give a single true, and an id stays queued across page changes until it is asked for.
bool MenuManager::WasActivated(const std::string& id)
{
    const auto it = std::find(mActivated.begin(), mActivated.end(), id);
    if (it == mActivated.end())
        return false;
    mActivated.erase(it);
    return true;
}

const std::string& MenuManager::GetPageName() const
{
    return mPageName;
}

const std::vector<MenuItem*>& MenuManager::GetItems() const
{
    return mItems;
}

void MenuManager::FadeIn(float fadeSpeed)
{
    Post(MenuFadeInStarted);
    progress = 0.f;
    speed = fadeSpeed;
    mFadeState = FadeState::FadingIn;
    alpha = 0;
    visible = true;
    // With no selection and mouse mode on, the item under the pointer is picked up by Update as
    // soon as TakesInput allows it.
    selected = -1;
    mouseMode = true;
}

void MenuManager::FadeOut(float fadeSpeed)
{
    Post(MenuFadeOutStarted);
    // Cut short, a fade-in turns round where it is instead of jumping to full alpha first.
    const bool turning = mFadeState == FadeState::FadingIn;
    // Mirrors the progress so that the alpha carries on from its present value. A fade-in at 30
    // has alpha 76; it turns into a fade-out at 70, which also gives 76.
    progress = turning ? 100.f - std::min(progress, 100.f) : 0.f;
    speed = fadeSpeed;
    mFadeState = FadeState::FadingOut;
    alpha = static_cast<int>((100.f - progress) / 100.f * 255.f);
    selected = -1;
    mouseMode = true;
}

void MenuManager::UpdateFade()
{
    if (mFadeState == FadeState::None)
        return;
    // Each call covers a thirtieth of the remaining distance times the speed, but at least 0.8. At
    // speed 1 the first step is 3.33 and the minimum takes over from 76 on; without it the steps
    // would keep shrinking and 100 would only be approached.
    if (progress < 100.f)
        progress += std::max((100.f - progress) / 30.f * speed, 0.8f);
    // The last step can carry progress past 100, so it is capped here to keep alpha within 0..255.
    if (mFadeState == FadeState::FadingOut)
        alpha = static_cast<int>((100.f - std::min(progress, 100.f)) / 100.f * 255.f);
    else
        alpha = static_cast<int>(std::min(progress, 100.f) / 100.f * 255.f);
    // Reaching 100 ends the fade. The state goes back to None, so the next call returns at the top
    // and the done message is posted once per fade.
    if (progress < 100.f)
        return;
    if (mFadeState == FadeState::FadingOut)
    {
        alpha = 0;
        visible = false;
        mFadeState = FadeState::None;
        Post(MenuFadeOutDone);
    }
    else
    {
        alpha = 255;
        visible = true;
        mFadeState = FadeState::None;
        Post(MenuFadeInDone);
    }
}

sf::Vector2i MenuManager::PointerPosition() const
{
    if (mPointerSource)
        return mPointerSource();
    if (mWindow)
        return sf::Mouse::getPosition(*mWindow);
    return sf::Vector2i();
}

bool MenuManager::ButtonHeld() const
{
    if (mButtonHeldSource)
        return mButtonHeldSource();
    return sf::Mouse::isButtonPressed(sf::Mouse::Left);
}

sf::FloatRect MenuManager::MeasureText(const std::string& text) const
{
    if (!font || text.empty())
        return sf::FloatRect();
    // The same string conversion, font and size as in DrawShadowedText, so the hit rectangles fit
    // the drawn text.
    sf::Text label(sf::String(text, std::locale()), *font, characterSize);
    return label.getLocalBounds();
}

sf::FloatRect MenuManager::CaptionRect(int index) const
{
    const MenuItem* item = mItems[static_cast<std::size_t>(index)];
    const float top = y + index * lineSpacing + item->offsetY;
    const sf::FloatRect bounds = MeasureText(item->caption);
    // The left edge stays at the resting position and only the width grows with offsetX. A pointer
    // at the left end of a caption therefore keeps its hit while the selected item slides right.
    // With x 100, y 200, spacing 40 and no offsets, item 2 starts at (94, 274).
    return sf::FloatRect(x - 6.f, top - 6.f, bounds.width + 12.f + item->offsetX, bounds.height + 12.f);
}

sf::FloatRect MenuManager::ValueRect(int index) const
{
    const MenuItem* item = mItems[static_cast<std::size_t>(index)];
    const float top = y + index * lineSpacing + item->offsetY;
    switch (item->kind)
    {
    case MenuItemKind::Toggle:
    case MenuItemKind::Choice:
    case MenuItemKind::ScreenLink:
    {
        const sf::FloatRect bounds = MeasureText(item->GetValueText());
        return sf::FloatRect(x + valueColumn - 6.f, top - 6.f, bounds.width + 12.f + item->offsetX,
                             bounds.height + 12.f);
    }
    case MenuItemKind::Slider:
        // Reaches from 80 px left of the value column to the end of the 270 px bar, and in height
        // from the knob's top to the bottom of its shadow. offsetX is left out because Draw keeps
        // the slider in place.
        return sf::FloatRect(x + valueColumn - 80.f, top - 4.f, 350.f, 43.f);
    default:
        return sf::FloatRect();
    }
}

void MenuManager::Update()
{
    const bool focused = mCore && mCore->mHasFocus && mOwner && mOwner->mFocused;

    // Pointer travel: the pointer takes the selection over only once it has really moved.
    const sf::Vector2i pointer = PointerPosition();
    // The first sample, also after ResetPointer, serves as its own predecessor and so adds no
    // travel.
    mPointerPrev = mPointerKnown ? mPointer : pointer;
    mPointer = pointer;
    mPointerKnown = true;
    if (!mouseMode)
    {
        // The travel adds up over the steps: five steps of 10 px make 50 and switch to mouse mode.
        mTravel += static_cast<unsigned>(std::abs(mPointer.x - mPointerPrev.x) +
                                         std::abs(mPointer.y - mPointerPrev.y));
        if (mTravel >= kPointerTravel)
            mouseMode = true;
    }
    if (mouseMode)
        mTravel = 0;

    // Slider drag: follows the pointer while the button stays down over the dragged slider.
    const float pointerX = static_cast<float>(mPointer.x);
    // selected still holds the result of the previous step here, as hovering is worked out further
    // down. If one of these conditions fails, such as the pointer having left the item, the drag
    // ends and needs a new click.
    if (mouseMode && mDragging && ButtonHeld() && mDragIndex == selected && selected >= 0 &&
        selected < static_cast<int>(mItems.size()) &&
        mItems[static_cast<std::size_t>(selected)]->mSliderValue)
    {
        float& value = *mItems[static_cast<std::size_t>(selected)]->mSliderValue;
        // Moving 25 px to the right adds 0.1. The last position is updated even when the value is
        // held at 0 or 1, so the knob reacts at once when the pointer turns back.
        value = std::min(1.f, std::max(0.f, value - (mDragLastX - pointerX) / kSliderTravel));
        mDragLastX = pointerX;
    }
    else
        mDragging = false;

    // In mouse mode the selection is whatever the pointer is over, found afresh every step.
    const int startSelection = selected;
    if (mouseMode)
        selected = -1;

    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        MenuItem* item = mItems[i];
        const int index = static_cast<int>(i);
        // Only the first hit counts, so where rectangles of neighbouring lines overlap the upper
        // item in the list wins.
        if (focused && mouseMode && selected == -1 && TakesInput())
        {
            if (Overlaps(CaptionRect(index), mPointer) || Overlaps(ValueRect(index), mPointer))
            {
                selected = index;
                // Compared with the selection from before the reset; otherwise resting on an item
                // would post a message in each step.
                if (selected != startSelection)
                    Post(MenuSelectionMoved);
            }
        }
        if (index == selected)
        {
            // Eases towards 20 px by a thirtieth of the gap per call: 0.67 first, then 0.64. The
            // pace thus depends on how often Update is called.
            if (item->offsetX < 20.f)
                item->offsetX += (20.f - item->offsetX) / 30.f;
        }
        else if (item->offsetX > 0.f)
            item->offsetX -= item->offsetX / 30.f;
    }

    // Activation of the selected item.
    if (!mOwner || !mOwner->mFocused || mPageClock.getElapsedTime().asMilliseconds() < kActivationGuardMs)
        return;
    InputManager* input = mCore ? mCore->GetInputManager() : nullptr;
    if (!input)
        return;
    if (selected < 0 || selected >= static_cast<int>(mItems.size()))
    {
        // A click on empty space is spent here: the button's press would otherwise stay
        // pending and activate whatever item the pointer is dragged onto while it is held.
        if (mouseMode)
            input->MouseButtonPressed(sf::Mouse::Left);
        return;
    }

    // mouseConfirm is kept apart from confirm because a slider answers a click by the pointer's
    // place, while the other kinds treat it like Return or the pad button.
    bool mouseConfirm = false;
    bool confirm = false;
    if (mouseMode && input->MouseButtonPressed(sf::Mouse::Left))
        confirm = mouseConfirm = true;
    else if (input->PadButtonPressed(Gamepad::kA))
        confirm = true;
    else if (input->KeyPressed(sf::Keyboard::Return))
        confirm = true;

    // A confirm counts as right, so Return moves a toggle or choice forward. If right and left
    // arrive in the same step, right wins.
    bool right = confirm;
    if (!confirm)
        right = input->KeyPressed(sf::Keyboard::Right) || input->PadButtonPressed(Gamepad::kDpadRight) ||
                input->PadAxisPressed(InputManager::kLeftStickRight);
    const bool left = input->KeyPressed(sf::Keyboard::Left) || input->PadButtonPressed(Gamepad::kDpadLeft) ||
                      input->PadAxisPressed(InputManager::kLeftStickLeft);

    MenuItem* item = mItems[static_cast<std::size_t>(selected)];
    switch (item->kind)
    {
    case MenuItemKind::Button:
    case MenuItemKind::PageLink:
    case MenuItemKind::ScreenLink:
        if (confirm)
        {
            Record(item->id);
            Activate(+1);
        }
        break;
    case MenuItemKind::Slider:
        if (mouseConfirm)
        {
            // A click on the bar puts the knob under the pointer and starts a drag. A click on
            // the caption would otherwise zero the value (the pointer lies left of the bar),
            // so it does nothing.
            if (!mDragging && item->mSliderValue && Overlaps(ValueRect(selected), mPointer))
            {
                Record(item->id);
                mDragging = true;
                mDragIndex = selected;
                mDragLastX = pointerX;
                // The inverse of the knob position in Draw. With x 100 and valueColumn 400 the
                // start is 510, so a click at 635 gives 125 / 250 = 0.5. Clicks beyond either end
                // give 0 or 1.
                const float start = x + valueColumn + kSliderStart;
                *item->mSliderValue =
                    std::min(kSliderTravel, std::max(0.f, pointerX - start)) / kSliderTravel;
            }
        }
        else if (right || left)
        {
            // Keys and buttons step the value, also while the pointer rests on the slider.
            Record(item->id);
            Activate(right ? +1 : -1);
        }
        break;
    default: // Toggle, Choice
        if (right)
        {
            Record(item->id);
            Activate(+1);
        }
        else if (left)
        {
            Record(item->id);
            Activate(-1);
        }
        break;
    }
}

void MenuManager::Activate(int direction)
{
    if (selected < 0 || selected >= static_cast<int>(mItems.size()))
        return;
    MenuItem* item = mItems[static_cast<std::size_t>(selected)];
    switch (item->kind)
    {
    case MenuItemKind::PageLink:
        // Replaces mItems and the selection, so an index taken before this call no longer refers
        // to the same item.
        SetPage(item->targetPage);
        break;
    case MenuItemKind::ScreenLink:
        // Without an owner or its screen manager no screen is opened, though Update has already
        // recorded the id.
        if (mOwner && mOwner->mScreenManager)
            mOwner->mScreenManager->ActivateScreen(item->targetScreen, true);
        break;
    default:
        item->ChangeValue(direction);
        break;
    }
}

// Keeping each id once stops the queue from growing when a screen does not poll for an item.
void MenuManager::Record(const std::string& id)
{
    if (std::find(mActivated.begin(), mActivated.end(), id) == mActivated.end())
        mActivated.push_back(id);
}

// Without a core or a message list the message is dropped.
void MenuManager::Post(int32_t message)
{
    if (mCore && mCore->GetMessages())
        mCore->GetMessages()->push_back(message);
}

// Matches where Draw puts the text, apart from the sideways slide during a fade. The index is not
// checked and must lie within the current page.
sf::Vector2f MenuManager::GetItemPosition(int index, bool captionOnly) const
{
    const MenuItem* item = mItems[static_cast<std::size_t>(index)];
    sf::Vector2f position(x + item->offsetX, y + index * lineSpacing + item->offsetY);
    if (!captionOnly)
        position.x += valueColumn;
    return position;
}

void MenuManager::ResetPointer()
{
    mPointerKnown = false;
    mTravel = 0;
}

void MenuManager::DrawShadowedText(const std::string& text, float px, float py, const sf::Color& colour,
                                   const sf::Color& shadow)
{
    if (!font || !mWindow || text.empty())
        return;
    sf::Text label(sf::String(text, std::locale()), *font, characterSize);
    // Put the glyphs' top-left corner on the point, whatever the font's side bearing.
    const sf::FloatRect bounds = label.getLocalBounds();
    label.setPosition(px + 4.f - bounds.left, py + 4.f - bounds.top);
    // The shadow goes first, 4 px down and right, so that the text drawn next covers it.
    label.setFillColor(shadow);
    LinearPath::DrawText(*mWindow, label);
    label.setPosition(px - bounds.left, py - bounds.top);
    label.setFillColor(colour);
    LinearPath::DrawText(*mWindow, label);
}

// The origin is the point of the bar that lands on (px, py): {0, 3} centres a 6 px high bar on py.
// It uses mWindow unchecked, which holds because Draw returns early without a window.
void MenuManager::DrawBar(const sf::Vector2f& size, const sf::Vector2f& origin, float px, float py,
                          const sf::Color& colour)
{
    sf::RectangleShape bar(size);
    bar.setOrigin(origin);
    bar.setPosition(px, py);
    bar.setFillColor(colour);
    mWindow->draw(bar);
}

void MenuManager::Draw()
{
    if (!visible || !mWindow)
        return;
    float slide = 0.f;
    // Runs from 0 to 50 px while fading out and from 50 to 0 while fading in. A fade-in turned
    // round at 30 has 35 px on both sides of the turn, so the captions do not jump.
    if (mSlideDuringFade && mFadeState == FadeState::FadingOut)
        slide = std::min(progress, 100.f) * 0.5f;
    else if (mSlideDuringFade && mFadeState == FadeState::FadingIn)
        slide = (100.f - std::min(progress, 100.f)) * 0.5f;

    // alpha is a public int; a value outside 0..255 would wrap round in the cast.
    const sf::Uint8 a = static_cast<sf::Uint8>(std::max(0, std::min(255, alpha)));
    const sf::Color shadow(0, 0, 0, static_cast<sf::Uint8>(a * 0.58f));
    for (std::size_t i = 0; i < mItems.size(); ++i)
    {
        const MenuItem* item = mItems[i];
        const bool isSelected = static_cast<int>(i) == selected;
        const float cx = x + item->offsetX - slide;
        const float cy = y + static_cast<float>(i) * lineSpacing + item->offsetY;
        const float vx = cx + valueColumn;
        const float vy = cy;
        const sf::Color captionColour =
            isSelected ? sf::Color(116, 183, 251, a) : sf::Color(255, 255, 255, a);
        const sf::Color valueColour = isSelected ? sf::Color(216, 232, 249, a) : sf::Color(255, 255, 255, a);

        DrawShadowedText(item->caption, cx, cy, captionColour, shadow);
        if (item->kind == MenuItemKind::Toggle || item->kind == MenuItemKind::Choice ||
            item->kind == MenuItemKind::ScreenLink)
            DrawShadowedText(item->GetValueText(), vx, vy, valueColour, shadow);
        else if (item->kind == MenuItemKind::Slider && item->mSliderValue)
        {
            // The slider stays put while its caption slides.
            const float sx = vx - item->offsetX;
            const float v = *item->mSliderValue;
            DrawBar({270.f, 6.f}, {0.f, 3.f}, sx + 3.f, vy + 19.f, shadow);
            DrawBar({270.f, 6.f}, {0.f, 3.f}, sx, vy + 16.f, valueColour);
            DrawBar({6.f, 40.f}, {3.f, 20.f}, sx + v * kSliderTravel + 13.f, vy + 19.f, shadow);
            // The 10 px equal kSliderStart, so the knob sits where a click put it. It runs from 10
            // to 260 on the 270 px bar, and 0.5 puts it at 135, the middle.
            DrawBar({6.f, 40.f}, {3.f, 20.f}, sx + v * kSliderTravel + 10.f, vy + 16.f, valueColour);
            DrawShadowedText(item->GetValueText(), sx + 295.f, vy, valueColour, shadow);
        }
    }
}

} // namespace KV
