/*
 * Sums the pointer's movement step by step until it switches the mouse on.
 */
#include "screens/PointerTracker.h"

#include <cstdlib>

namespace KV
{

void PointerTracker::Reset(const sf::Vector2i& pointer)
{
    mPrevious = pointer;
    mCurrent = pointer;
    mTravel = 0.f;
}

void PointerTracker::Step(const sf::Vector2i& pointer, bool& mouseInUse)
{
    mPrevious = mCurrent;
    mCurrent = pointer;
    if (mouseInUse)
    {
        // Movement made while the mouse is in use does not count towards the next switch.
        mTravel = 0.f;
        return;
    }
    mTravel += static_cast<float>(std::abs(mCurrent.x - mPrevious.x) + std::abs(mCurrent.y - mPrevious.y));
    if (mTravel >= kTravel)
    {
        mouseInUse = true;
        mTravel = 0.f;
    }
}

} // namespace KV
