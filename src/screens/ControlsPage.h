#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace KV
{

class Core;
class GameCore;
class InputManager;
class MenuManager;

// The Options menu's "Controls" page: every action of play with its key and gamepad button,
// rebinding by pressing the new one, and the way back to the defaults. The main menu owns it,
// puts its items on a menu page of its own and hands it the keys while it waits for a new one.
class ControlsPage
{
public:
    // One line of the page: the action and the bindings it shows and sets.
    struct Action
    {
        const char* mId;
        const char* mCaption;
        const char* mKey;
        // The gamepad binding; moves have two (a stick direction and a D-pad button) and the
        // second one, mPadAlternative, takes the buttons.
        const char* mPad;
        const char* mPadAlternative;
    };
    static const std::vector<Action>& Actions();
    // A player waiting this long is taken to have changed their mind (a gamepad has no Escape).
    static constexpr double kCaptureTimeout = 10.0;
    // The page's name in the menu.
    static const char* const kPage;

    void Init(Core* core, GameCore* model, InputManager* input, const sf::Font* font);
    // The page's items: "< Back", one per action, "Reset to Defaults". The menu page must be the
    // current one.
    void AddItems(MenuManager& menu);

    // Called by the screen's HandleInput while the page is shown: starts waiting for a key when
    // a line was chosen, binds what is pressed meanwhile, and reports whether it took the keys
    // this frame (the screen then leaves Up, Down and Escape alone).
    bool HandleInput(MenuManager& menu);
    bool Capturing() const { return mCapture >= 0; }
    void CancelCapture();
    // Once per fixed update: the capture's time-out and the fading of the last change's note.
    void Step(double seconds);
    void Draw(sf::RenderWindow& window, const MenuManager& menu, bool padActive, float fade);

    // Which gamepad binding of an action a pressed code goes to: stick directions and triggers
    // to the first, buttons to the alternative where the action has one.
    static const char* PadBindingFor(const Action& action, uint32_t code);

private:
    void Bind(const std::string& binding, int32_t code, bool pad);
    std::string BindingName(const std::string& binding) const;

    Core* mCore = nullptr;
    GameCore* mModel = nullptr;
    InputManager* mInput = nullptr;
    const sf::Font* mFont = nullptr;
    // The action waiting for its new key, -1 for none.
    int mCapture = -1;
    double mCaptureTime = 0.0;
    // What the last change did, shown under the list for a few seconds.
    std::string mNote;
    double mNoteTime = 0.0;
    double mClock = 0.0;
};

} // namespace KV
