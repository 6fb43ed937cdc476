#pragma once

#include <string>
#include <vector>

namespace KV
{

// The six kinds of menu entry.
enum class MenuItemKind
{
    Button,     // confirm only; the screen polls the id
    Toggle,     // flips a bool: "ON" / "OFF"
    Choice,     // steps through a list of texts, wrapping around
    PageLink,   // switches the menu to another page
    ScreenLink, // activates another screen with focus
    Slider      // a value 0..1 shown as a percentage, stepped by tenths or dragged
};

// One line of a menu page. The values a Toggle, Choice or Slider edits belong to the screen:
// the item only points at them and changes them in place.
class MenuItem
{
public:
    // Button.
    MenuItem(const std::string& id, const std::string& caption);
    // Toggle.
    MenuItem(const std::string& id, const std::string& caption, bool* value);
    // Choice over `choices`, the current one being `*index`.
    MenuItem(const std::string& id, const std::string& caption, const std::vector<std::string>& choices,
             unsigned* index);
    // PageLink or ScreenLink: `target` is the page name or the screen id.
    MenuItem(MenuItemKind linkKind, const std::string& id, const std::string& caption,
             const std::string& target);
    // Slider.
    MenuItem(const std::string& id, const std::string& caption, float* value);

    // Steps the value: +1 or -1. Toggles flip either way, choices wrap, sliders move a tenth
    // and stop at 0 and 1; the other kinds have no value.
    void ChangeValue(int direction);
    // The text of the value column: "ON"/"OFF", the current choice, or the slider's
    // percentage as a bare integer ("70"); empty for the other kinds.
    std::string GetValueText() const;

    MenuItemKind kind;
    std::string id;
    std::string caption;
    // The caption slides right (0..20 px) while the item is selected.
    float offsetX = 0.f;
    float offsetY = 0.f;
    std::vector<std::string> choices;
    std::string targetPage;
    std::string targetScreen;

    bool* mToggleValue = nullptr;
    unsigned* mChoiceIndex = nullptr;
    float* mSliderValue = nullptr;
};

} // namespace KV
