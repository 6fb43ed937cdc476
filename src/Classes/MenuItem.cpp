/*
 * Lets a menu show and edit a screen's own variables through pointers. The constructor sets the
 * kind and stores the matching pointer or link target; ChangeValue and GetValueText then switch on
 * that kind. No value is cached here, so a change on either side shows at once, and the variable
 * must outlive the item's use of it.
 */
#include "Classes/MenuItem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

MenuItem::MenuItem(const std::string& itemId, const std::string& itemCaption)
    : kind(MenuItemKind::Button), id(itemId), caption(itemCaption)
{
}

MenuItem::MenuItem(const std::string& itemId, const std::string& itemCaption, bool* value)
    : kind(MenuItemKind::Toggle), id(itemId), caption(itemCaption), mToggleValue(value)
{
}

MenuItem::MenuItem(const std::string& itemId, const std::string& itemCaption,
                   const std::vector<std::string>& itemChoices, unsigned* index)
    : kind(MenuItemKind::Choice), id(itemId), caption(itemCaption), choices(itemChoices), mChoiceIndex(index)
{
}

MenuItem::MenuItem(MenuItemKind linkKind, const std::string& itemId, const std::string& itemCaption,
                   const std::string& target)
    : kind(linkKind), id(itemId), caption(itemCaption)
{
    // Any kind other than ScreenLink has its target stored as a page name.
    if (kind == MenuItemKind::ScreenLink)
        targetScreen = target;
    else
        targetPage = target;
}

MenuItem::MenuItem(const std::string& itemId, const std::string& itemCaption, float* value)
    : kind(MenuItemKind::Slider), id(itemId), caption(itemCaption), mSliderValue(value)
{
}

void MenuItem::ChangeValue(int direction)
{
    switch (kind)
    {
    case MenuItemKind::Toggle:
        if (mToggleValue)
            *mToggleValue = !*mToggleValue;
        break;
    case MenuItemKind::Choice:
    {
        if (!mChoiceIndex || choices.empty())
            break;
        const unsigned count = static_cast<unsigned>(choices.size());
        // An index past the list is pulled back into it either way: with 3 choices, 7 becomes 2 on
        // a step back and 0 on a step forward. The empty check above keeps count - 1 from wrapping
        // below zero.
        if (direction < 0)
            *mChoiceIndex = *mChoiceIndex == 0 || *mChoiceIndex > count ? count - 1 : *mChoiceIndex - 1;
        else
            *mChoiceIndex = *mChoiceIndex + 1 >= count ? 0 : *mChoiceIndex + 1;
        break;
    }
    case MenuItemKind::Slider:
        // Clamping comes after the step, so 0.95 moved up ends at 1 and not at 1.05.
        if (mSliderValue && direction != 0)
            *mSliderValue = std::min(1.f, std::max(0.f, *mSliderValue + (direction > 0 ? 0.1f : -0.1f)));
        break;
    default:
        break;
    }
}

std::string MenuItem::GetValueText() const
{
    switch (kind)
    {
    case MenuItemKind::Toggle:
        return mToggleValue && *mToggleValue ? "ON" : "OFF";
    case MenuItemKind::Choice:
        // An index past the list (a screen wrote a stale value) shows nothing rather than
        // reading outside it.
        if (mChoiceIndex && *mChoiceIndex < choices.size())
            return choices[*mChoiceIndex];
        return std::string();
    case MenuItemKind::Slider:
        if (!mSliderValue)
            return std::string();
        // Adding 0.5 before the cut rounds to the nearest percent: a value that float steps left
        // at 0.6999 still reads 70, not 69.
        return std::to_string(static_cast<int>(std::trunc(*mSliderValue * 100.f + 0.5f)));
    default:
        return std::string();
    }
}

} // namespace KV
