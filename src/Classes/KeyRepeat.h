#pragma once

namespace KV
{

// Auto-repeat of a held key or button, counted on the game's own clock: the owner feeds it one
// fixed update at a time, so a replay or the headless harness, whose clocks are counted, repeat
// exactly as often as a player's run did. The press itself makes the first move; after kDelay
// of holding the first repeat is due, then one every kInterval.
class KeyRepeat
{
public:
    static constexpr double kDelay = 0.170;
    static constexpr double kInterval = 0.060;

    // Once per frame, before the frame's input is read.
    void NewFrame() { mFresh = false; }
    // The press was seen this frame: timing starts from the next frame's updates. The updates
    // still to run in this frame stand for time that passed before the press was read (on a slow
    // frame up to a quarter of a second), which must not count as holding it.
    void Press();
    // Stops repeating until the next Press.
    void Cancel();
    // One fixed update of `seconds`: whether a repeated move is due. A key no longer held ends
    // the repeat.
    bool Step(bool held, double seconds);
    bool Active() const { return mActive; }

private:
    bool mActive = false;
    bool mFresh = false;
    // Time held since the press, counted from the frame after it.
    double mHeld = 0.0;
    // When the next repeat is due, on the mHeld scale.
    double mNextAt = kDelay;
};

} // namespace KV
