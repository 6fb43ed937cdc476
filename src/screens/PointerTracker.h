#pragma once

#include <SFML/System/Vector2.hpp>

namespace KV
{

// The menus' cursor rule: the game's own cursor appears once the pointer has travelled 40 px
// (|dx| + |dy|) since the keyboard or gamepad was last used. The flag it drives is the game
// model's mMouseInUse, which keys clear again.
class PointerTracker
{
public:
    static constexpr float kTravel = 40.f;

    // Forget earlier positions: the next step measures from here.
    void Reset(const sf::Vector2i& pointer);
    // One fixed step with the pointer's window position; turns `mouseInUse` on when due.
    void Step(const sf::Vector2i& pointer, bool& mouseInUse);

    float mTravel = 0.f;
    sf::Vector2i mPrevious;
    sf::Vector2i mCurrent;
};

} // namespace KV
