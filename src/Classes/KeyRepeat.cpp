#include "Classes/KeyRepeat.h"

namespace KV
{

void KeyRepeat::Press()
{
    mActive = true;
    mFresh = true;
    mHeld = 0.0;
    mNextAt = kDelay;
}

void KeyRepeat::Cancel()
{
    mActive = false;
}

bool KeyRepeat::Step(bool held, double seconds)
{
    if (!held)
        mActive = false;
    if (!mActive || mFresh)
        return false;
    mHeld += seconds;
    // A tiny tolerance: 0.17 s is 20.4 steps of 1/120 s and sums of floating steps drift.
    if (mHeld + 1e-9 < mNextAt)
        return false;
    // Repeats keep their own schedule (0.17, 0.23, 0.29 s ...), so their average spacing is
    // the interval exactly even where one step does not divide it.
    mNextAt += kInterval;
    return true;
}

} // namespace KV
