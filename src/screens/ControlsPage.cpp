/*
 * Runs the controls page of a menu: it lists the rebindable actions, waits for a new key or pad
 * button for the chosen one and shows the result. One table of actions drives it all: AddItems
 * makes a menu item per action, HandleInput finds the activated item, and Draw places the current
 * bindings beside the captions. mCapture holds the table index being rebound, or a negative value
 * when nothing is awaited, and it decides what HandleInput, Step and Draw do. The bindings
 * themselves live in the GameCore model, so Draw reads them afresh each time. Init has to run
 * before input is handled or time is stepped.
 */
#include "screens/ControlsPage.h"

#include "Classes/Core.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/KeyNames.h"
#include "Classes/MenuManager.h"
#include "screens/KeyCap.h"

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{
// Columns, from the captions' left edge, in window pixels.
constexpr float kKeyColumn = 330.f;
// The keyboard cap starts 190 pixels to the left of this, so a key name wider than that would run
// into the pad column.
constexpr float kPadColumn = 520.f;
constexpr unsigned kCapSize = 19;
constexpr double kNoteSeconds = 4.0;
const sf::Color kGold(238, 196, 0);
const sf::Color kSoft(200, 219, 255);
} // namespace

const char* const ControlsPage::kPage = "menu_controls";

// The order matters beyond looks: an action's index here plus one is its line in the menu, and
// mCapture is an index into this table. A null last field means the action has a single pad
// binding.
const std::vector<ControlsPage::Action>& ControlsPage::Actions()
{
    static const std::vector<Action> actions = {
        {"left", "Move Left", "keyboard_left", "gamepad_pri_left", "gamepad_alt_left"},
        {"right", "Move Right", "keyboard_right", "gamepad_pri_right", "gamepad_alt_right"},
        {"swap", "Swap", "keyboard_swap", "gamepad_swap", nullptr},
        {"drop", "Drop", "keyboard_drop", "gamepad_drop", nullptr},
        {"restart", "Restart", "keyboard_restart", "gamepad_restart", nullptr},
        {"undo", "Undo", "keyboard_undo", "gamepad_undo", nullptr},
        {"hint", "Hint", "keyboard_hint", "gamepad_hint", nullptr},
        {"pause", "Pause", "keyboard_pause", "gamepad_pause", nullptr},
    };
    return actions;
}

// The pointers are kept, not owned, so what they point to has to outlive the page's use of it.
// Draw does nothing without a font or a model.
void ControlsPage::Init(Core* core, GameCore* model, InputManager* input, const sf::Font* font)
{
    mCore = core;
    mModel = model;
    mInput = input;
    mFont = font;
}

// Draw finds the item of action i at position i + 1, so the menu must be empty beforehand and "<
// Back" must come first. The "bind_" prefix plus the action's id is what HandleInput looks for.
void ControlsPage::AddItems(MenuManager& menu)
{
    menu.AddMenuItem(
        std::make_unique<MenuItem>(MenuItemKind::PageLink, "controls_back", "< Back", "menu_options"));
    for (const Action& action : Actions())
        menu.AddMenuItem(std::make_unique<MenuItem>(std::string("bind_") + action.mId, action.mCaption));
    menu.AddMenuItem(std::make_unique<MenuItem>("bind_reset", "Reset to Defaults"));
}

// Codes up to 0xFFFF count as buttons and go to the alternative binding where there is one; larger
// codes go to the main one. For Move Left, code 3 sets "gamepad_alt_left" and 0x10000 sets
// "gamepad_pri_left"; for Swap both set "gamepad_swap".
const char* ControlsPage::PadBindingFor(const Action& action, uint32_t code)
{
    const bool button = code <= 0xFFFF;
    return button && action.mPadAlternative ? action.mPadAlternative : action.mPad;
}

// A binding that is not in the table comes back under its own name, so a note can still mention
// it.
std::string ControlsPage::BindingName(const std::string& binding) const
{
    for (const Action& action : Actions())
        if (binding == action.mKey || binding == action.mPad ||
            (action.mPadAlternative && binding == action.mPadAlternative))
            return action.mCaption;
    return binding;
}

// SetBinding returns the name of the binding that had to give way, or an empty string if none did.
// Keyboard and pad codes are named by different functions, so `pad` must match the kind of
// binding.
void ControlsPage::Bind(const std::string& binding, int32_t code, bool pad)
{
    const std::string other = mModel->SetBinding(binding, code);
    const std::string name = pad ? KeyNames::Gamepad(code) : KeyNames::Keyboard(code);
    mNote = BindingName(binding) + ": " + name;
    if (!other.empty())
    {
        // Read after SetBinding, so this is the code the other binding holds now, not the one it
        // lost.
        const int32_t moved = mModel->GetBinding(other);
        mNote += ", " + BindingName(other) + " now " +
                 (pad ? KeyNames::Gamepad(moved) : KeyNames::Keyboard(moved));
    }
    mNoteTime = kNoteSeconds;
    mCore->mLog << "ControlsPage::HandleInput() " << binding << " bound to " << name
                << (other.empty() ? std::string() : ", swapped with " + other) << std::endl;
    mCapture = -1;
}

void ControlsPage::CancelCapture()
{
    if (mCapture < 0)
        return;
    mCore->mLog << "ControlsPage::CancelCapture() No new key for " << Actions()[mCapture].mId << std::endl;
    mCapture = -1;
}

// Returns true on the call that starts a wait and on each call made during one, otherwise false.
bool ControlsPage::HandleInput(MenuManager& menu)
{
    const std::vector<Action>& actions = Actions();
    if (mCapture < 0)
    {
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (menu.WasActivated(std::string("bind_") + actions[i].mId))
            {
                // The return below comes before any key is read, so the press that chose the line
                // is not taken as its new key.
                mCapture = static_cast<int>(i);
                mCaptureTime = 0.0;
                // Drops the previous note, which would otherwise come back if this wait were
                // cancelled.
                mNoteTime = 0.0;
                mCore->mLog << "ControlsPage::HandleInput() Waiting for a key for " << actions[i].mId
                            << std::endl;
                return true;
            }
        if (menu.WasActivated("bind_reset"))
        {
            mModel->ResetBindings();
            mNote = "Every control is back to its default";
            mNoteTime = kNoteSeconds;
        }
        return false;
    }

    InputManager& input = *mInput;
    // Escape (and a click anywhere) give up waiting, so Escape itself cannot be bound here:
    // "Reset to Defaults" gives it back to Pause.
    if (input.KeyPressed(sf::Keyboard::Escape) || input.MouseButtonPressed(sf::Mouse::Left))
    {
        CancelCapture();
        return true;
    }
    const Action& action = actions[static_cast<std::size_t>(mCapture)];
    // F12 stays the screenshot key; keys SFML cannot name are of no use as bindings.
    const int32_t key = input.AnyKeyPressed(sf::Keyboard::F12);
    // Key codes start at 0, so 0 is a valid key here, while for the pad 0 means nothing was
    // pressed. A key wins over a pad button pressed at the same time.
    if (key >= 0)
    {
        Bind(action.mKey, key, false);
        return true;
    }
    const uint32_t pad = input.AnyPadPressed();
    if (pad != 0)
        Bind(PadBindingFor(action, pad), static_cast<int32_t>(pad), true);
    return true;
}

void ControlsPage::Step(double seconds)
{
    // Runs whether or not a key is awaited; Draw takes the glow of the waiting line from it.
    mClock += seconds;
    if (mNoteTime > 0.0)
        mNoteTime = std::max(0.0, mNoteTime - seconds);
    if (mCapture < 0)
        return;
    mCaptureTime += seconds;
    if (mCaptureTime < kCaptureTimeout)
        return;
    mCore->mLog << "ControlsPage::Step() No key for " << Actions()[static_cast<std::size_t>(mCapture)].mId
                << " in " << kCaptureTimeout << " seconds" << std::endl;
    mCapture = -1;
}

void ControlsPage::Draw(sf::RenderWindow& window, const MenuManager& menu, bool padActive, float fade)
{
    if (!mFont || !mModel)
        return;
    // Clamped before the cast, because converting a float outside 0 to 255 to a byte is undefined.
    const sf::Uint8 alpha = static_cast<sf::Uint8>(std::min(255.f, std::max(0.f, fade * menu.alpha)));
    // The menu puts a caption's glyph tops on its line: the middle of its capitals lies half a
    // capital's height below. Labels here are centred on their capitals too, whatever letters
    // they hold, so that words of one line sit on one baseline.
    const float capital = menu.MeasureText("M").height;
    const auto lineMiddle = [&](int index)
    { return menu.y + static_cast<float>(index) * menu.lineSpacing + capital / 2.f; };
    // Draws shadowed text with its visible left edge at x and returns its width, so a caller can
    // place the next piece after it. The colour's own alpha is scaled by the page's: 128 under a
    // page alpha of 128 gives 64.
    const auto label = [&](const std::string& text, unsigned size, sf::Color colour, float x, float y)
    {
        sf::Text t(text, *mFont, size);
        const sf::FloatRect m = sf::Text("M", *mFont, size).getLocalBounds();
        const sf::FloatRect b = t.getLocalBounds();
        // Whole-pixel origins and positions keep the glyphs from being smeared across neighbouring
        // pixels.
        t.setOrigin(std::round(b.left), std::round(m.top + m.height / 2.f));
        colour.a = static_cast<sf::Uint8>(colour.a * alpha / 255);
        sf::Text shadow = t;
        shadow.setFillColor(sf::Color(0, 0, 0, static_cast<sf::Uint8>(alpha * 160 / 255)));
        shadow.setPosition(std::round(x) + 2.f, std::round(y) + 2.f);
        window.draw(shadow);
        t.setFillColor(colour);
        t.setPosition(std::round(x), std::round(y));
        window.draw(t);
        return b.width;
    };

    // Column heads on the line of "< Back".
    label("KEYBOARD", 20, kSoft, menu.x + kKeyColumn, lineMiddle(0));
    label("GAMEPAD", 20, kSoft, menu.x + kPadColumn, lineMiddle(0));

    const std::vector<Action>& actions = Actions();
    for (std::size_t i = 0; i < actions.size(); ++i)
    {
        const Action& action = actions[i];
        const int index = static_cast<int>(i) + 1;
        // Adding the item's own offset keeps the caps level with a caption that has been shifted.
        const float y = lineMiddle(index) + menu.GetItems()[static_cast<std::size_t>(index)]->offsetY;
        if (mCapture == static_cast<int>(i))
        {
            // Waiting: the line asks for the new key, breathing gently.
            const float glow = 0.75f + 0.25f * static_cast<float>(std::sin(mClock * 6.0));
            sf::Color c = kGold;
            c.r = static_cast<sf::Uint8>(c.r * glow);
            c.g = static_cast<sf::Uint8>(c.g * glow);
            label("Press a key or button ...", 26, c, menu.x + kKeyColumn, y);
            continue;
        }
        const std::string key = KeyNames::Keyboard(mModel->GetBinding(action.mKey));
        KeyCap::Draw(window, *mFont, key, kCapSize, KeyCap::Kind::Key, {menu.x + kKeyColumn, y}, alpha);
        float x = menu.x + kPadColumn;
        for (const char* binding : {action.mPad, action.mPadAlternative})
        {
            if (!binding)
                continue;
            const int32_t code = mModel->GetBinding(binding);
            // Each cap starts 10 pixels after the one before, so a second pad binding follows the
            // first whatever its width.
            x += KeyCap::Draw(window, *mFont, KeyNames::Gamepad(code), kCapSize, KeyCap::PadKind(code),
                              {x, y}, alpha) +
                 10.f;
        }
    }

    // Under the list: what the last change did, or how the page works.
    const float hintY = lineMiddle(static_cast<int>(actions.size()) + 2) + 8.f;
    const sf::Vector2u size = window.getSize();
    const float middle = static_cast<float>(size.x) * 0.5f;
    if (mCapture >= 0)
    {
        sf::Text t("Esc to cancel", *mFont, 26);
        const float w = t.getLocalBounds().width;
        label("Esc to cancel", 26, kGold, middle - w / 2.f, hintY);
    }
    else if (mNoteTime > 0.0)
    {
        sf::Text t(mNote, *mFont, 26);
        const float w = t.getLocalBounds().width;
        sf::Color c = kGold;
        // The note stays at full strength until half a second is left, then fades evenly: with
        // 0.25 seconds left its alpha is 127.
        const double fadeOut = std::min(1.0, mNoteTime / 0.5);
        c.a = static_cast<sf::Uint8>(255.0 * fadeOut);
        label(mNote, 26, c, middle - w / 2.f, hintY);
    }
    else
    {
        // "[Enter] change   [Esc] back", with the pad's buttons when the pad was used last.
        const std::string confirm = padActive ? "A" : "Enter";
        const std::string back = padActive ? "B" : "Esc";
        const KeyCap::Kind kind = padActive ? KeyCap::Kind::FaceButton : KeyCap::Kind::Key;
        const float gap = 10.f;
        sf::Text change(" change", *mFont, 26);
        sf::Text leave(" back", *mFont, 26);
        // The width is summed first so that the row can be centred: a total of 300 in a 1280 pixel
        // window starts at 490. The pieces drawn below have to keep to the sizes and gaps counted
        // here.
        const float total = KeyCap::Width(*mFont, confirm, kCapSize, kind) + gap +
                            change.getLocalBounds().width + 40.f +
                            KeyCap::Width(*mFont, back, kCapSize, kind) + gap + leave.getLocalBounds().width;
        float x = middle - total / 2.f;
        x += KeyCap::Draw(window, *mFont, confirm, kCapSize, kind, {x, hintY}, alpha) + gap;
        x += label("change", 26, kGold, x, hintY) + 40.f;
        x += KeyCap::Draw(window, *mFont, back, kCapSize, kind, {x, hintY}, alpha) + gap;
        label("back", 26, kGold, x, hintY);
    }
}

} // namespace KV
