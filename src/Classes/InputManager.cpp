#include "Classes/InputManager.h"

#include "Classes/Core.h"
#include "Classes/GameCore.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace KV
{

InputManager::InputManager(Core* ptrCore)
    : mCore(ptrCore), mWheelDelta(0), mPadState(std::make_unique<PadState>()), mPadPrevButtons(0),
      mPadButtons(0), mLeftTriggerLatched(false), mRightTriggerLatched(false), mLatchLX(0), mLatchLY(0),
      mLatchRX(0), mLatchRY(0), mLX(0.0), mLY(0.0), mRX(0.0), mRY(0.0), mPadActive(false),
      mMotorsRunning(false)
{
    mPadState->mUserIndex = 0;
    // A player who starts the game with a pad connected is taken to be a pad player.
    mPadActive = ReadPad();
}

InputManager::~InputManager() = default;

bool InputManager::ReadPad()
{
    return Gamepad::GetState(mPadState->mUserIndex, &mPadState->mState);
}

void InputManager::NewFrame()
{
    mKeysHit.clear();
    mKeysReleased.clear();
    mKeysTapped.clear();
    mMouseTapped.clear();
    mWheelDelta = 0;
}

void InputManager::HandleEvent(const sf::Event& event)
{
    switch (event.type)
    {
    case sf::Event::KeyPressed:
        mPadActive = false;
        mKeysHit[event.key.code] = true;
        // A repeat of a held key arrives as another press: it must not re-arm KeyPressed.
        if (mKeysDown.emplace(event.key.code, true).second)
            mKeyDownSince[event.key.code] = Now();
        mRepeatReleases.erase(event.key.code);
        break;
    case sf::Event::KeyReleased:
        if (IsRepeatRelease(event.key.code))
        {
            // Its repeat's press should follow; until it does, the keyboard is asked again
            // each frame (Update), so a key really let go is never left held.
            mRepeatReleases.insert(event.key.code);
            break;
        }
        mPadActive = false;
        ReleaseKey(event.key.code);
        break;
    case sf::Event::MouseWheelMoved:
        mWheelDelta = event.mouseWheel.delta;
        break;
    case sf::Event::MouseButtonPressed:
        mPadActive = false;
        mMouseDown.emplace(event.mouseButton.button, true);
        break;
    case sf::Event::MouseButtonReleased:
        mPadActive = false;
        Release(mMouseDown, mMouseTapped, event.mouseButton.button);
        break;
    default:
        break;
    }
}

void InputManager::ReleaseKey(int32_t code)
{
    mKeyDownSince.erase(code);
    mRepeatReleases.erase(code);
    mKeysReleased[code] = true;
    Release(mKeysDown, mKeysTapped, code);
}

bool InputManager::KeyStillDown(int32_t code) const
{
    if (mKeyStillDown)
        return mKeyStillDown(code);
    if (code < 0 || code >= sf::Keyboard::KeyCount)
        return false;
    return sf::Keyboard::isKeyPressed(static_cast<sf::Keyboard::Key>(code));
}

double InputManager::Now() const
{
    if (mClock)
        return mClock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool InputManager::IsRepeatRelease(int32_t code) const
{
    const auto since = mKeyDownSince.find(code);
    if (since == mKeyDownSince.end() || Now() - since->second < kRepeatSuspectAfter)
        return false;
    return KeyStillDown(code);
}

double InputManager::ApplyDeadZone(int16_t raw, int32_t deadZone)
{
    if (std::abs(static_cast<int32_t>(raw)) < deadZone)
        return 0.0;
    return std::min(1.0, static_cast<double>(raw) / 32767.0);
}

void InputManager::Update()
{
    // A release taken for a repeat's whose press has not come: let the key go once the
    // keyboard says it is up.
    for (auto it = mRepeatReleases.begin(); it != mRepeatReleases.end();)
    {
        const int32_t code = *it++;
        if (!KeyStillDown(code))
            ReleaseKey(code);
    }
    if (!ReadPad())
        return;
    const GamepadState& pad = mPadState->mState;
    // The player moved to keyboard or mouse: a rumble still running would make no sense.
    if (!mPadActive && mMotorsRunning)
    {
        Gamepad::SetVibration(mPadState->mUserIndex, 0, 0);
        mMotorsRunning = false;
    }

    mPadPrevButtons = mPadButtons;
    mPadButtons = pad.mButtons;
    if (mPadButtons != 0)
        mPadActive = true;

    if (pad.mLeftTrigger < kTriggerThreshold)
        mLeftTriggerLatched = false;
    if (pad.mRightTrigger < kTriggerThreshold)
        mRightTriggerLatched = false;

    mLX = ApplyDeadZone(pad.mThumbLX, kLeftDeadZone);
    mLY = ApplyDeadZone(pad.mThumbLY, kLeftDeadZone);
    mRX = ApplyDeadZone(pad.mThumbRX, kRightDeadZone);
    mRY = ApplyDeadZone(pad.mThumbRY, kRightDeadZone);
    if (mLX != 0.0 || mLY != 0.0 || mRX != 0.0 || mRY != 0.0)
        mPadActive = true;

    // A stick re-arms once it is back inside the threshold.
    if (std::fabs(mLX) < kAxisThreshold)
        mLatchLX = 0;
    if (std::fabs(mLY) < kAxisThreshold)
        mLatchLY = 0;
    if (std::fabs(mRX) < kAxisThreshold)
        mLatchRX = 0;
    if (std::fabs(mRY) < kAxisThreshold)
        mLatchRY = 0;
}

void InputManager::Release(std::map<int32_t, bool>& down, std::map<int32_t, bool>& tapped, int32_t code)
{
    const auto it = down.find(code);
    if (it == down.end())
        return;
    if (it->second)
        tapped[code] = true;
    down.erase(it);
}

bool InputManager::TakePress(std::map<int32_t, bool>& down, std::map<int32_t, bool>& tapped, int32_t code)
{
    const auto it = down.find(code);
    if (it != down.end() && it->second)
    {
        it->second = false;
        return true;
    }
    return tapped.erase(code) != 0;
}

bool InputManager::KeyPressed(int32_t key)
{
    if (!TakePress(mKeysDown, mKeysTapped, key))
        return false;
    mPadActive = false;
    return true;
}

bool InputManager::KeyHeld(int32_t key) const
{
    return mKeysDown.count(key) != 0;
}

bool InputManager::KeyHit(int32_t key) const
{
    return mKeysHit.count(key) != 0;
}

bool InputManager::KeyReleased(int32_t key) const
{
    return mKeysReleased.count(key) != 0;
}

bool InputManager::MouseButtonPressed(int32_t button)
{
    return TakePress(mMouseDown, mMouseTapped, button);
}

bool InputManager::PadAxisPressed(uint32_t code)
{
    if (code < kLeftStickUp || code > kRightStickLeft)
        return false;
    if (!ReadPad())
        return false;
    // Up and right are the positive directions; down and left the negative ones.
    double axis = 0.0;
    int32_t* latch = nullptr;
    switch (code)
    {
    case kLeftStickUp:
    case kLeftStickDown:
        axis = mLY;
        latch = &mLatchLY;
        break;
    case kLeftStickRight:
    case kLeftStickLeft:
        axis = mLX;
        latch = &mLatchLX;
        break;
    case kRightStickUp:
    case kRightStickDown:
        axis = mRY;
        latch = &mLatchRY;
        break;
    default:
        axis = mRX;
        latch = &mLatchRX;
        break;
    }
    const bool positive =
        code == kLeftStickUp || code == kLeftStickRight || code == kRightStickUp || code == kRightStickRight;
    const bool pushed = positive ? axis >= kAxisThreshold : axis <= -kAxisThreshold;
    // Both directions of an axis share one latch: the stick must come back to the middle
    // before that axis reports again.
    if (!pushed || *latch != 0)
        return false;
    *latch = axis > 0.0 ? 1 : -1;
    mPadActive = true;
    return true;
}

bool InputManager::PadTriggerPressed(uint32_t code)
{
    if (code != kLeftTrigger && code != kRightTrigger)
        return false;
    if (!ReadPad())
        return false;
    const bool left = code == kLeftTrigger;
    const uint8_t value = left ? mPadState->mState.mLeftTrigger : mPadState->mState.mRightTrigger;
    bool& latched = left ? mLeftTriggerLatched : mRightTriggerLatched;
    if (value < kTriggerThreshold || latched)
        return false;
    latched = true;
    mPadActive = true;
    return true;
}

bool InputManager::PadButtonPressed(uint32_t mask)
{
    // Button masks are 16 bits; 0 (an unbound action) is never pressed.
    if (mask == 0 || mask > 0xFFFF)
        return false;
    if (!ReadPad())
        return false;
    const uint16_t bits = static_cast<uint16_t>(mask);
    const bool wasDown = (mPadPrevButtons & bits) == bits;
    const bool isDown = (mPadButtons & bits) == bits;
    if (wasDown || !isDown)
        return false;
    // Mark the press as seen, so that a second query in the same frame reports nothing. The
    // bits are set rather than flipped: flipping would un-mark bits of a combined mask that
    // were already down and let the same press report again.
    mPadPrevButtons |= bits;
    mPadActive = true;
    return true;
}

int32_t InputManager::LookUpBinding(const std::string& name) const
{
    if (mBindingLookup)
        return mBindingLookup(name);
    if (mCore && mCore->GetGameCore())
        return mCore->GetGameCore()->GetBinding(name);
    return 0;
}

bool InputManager::PadBindingPressed(const std::string& name)
{
    if (name.empty() || !ReadPad())
        return false;
    const int32_t code = LookUpBinding(name);
    if (code <= 0)
        return false;
    const uint32_t c = static_cast<uint32_t>(code);
    if (c >= kLeftStickUp && c <= kRightStickLeft)
        return PadAxisPressed(c);
    if (c == kLeftTrigger || c == kRightTrigger)
        return PadTriggerPressed(c);
    return PadButtonPressed(c);
}

bool InputManager::PadCodeHeld(uint32_t code) const
{
    switch (code)
    {
    case kLeftStickUp:
        return mLY >= kAxisThreshold;
    case kLeftStickDown:
        return mLY <= -kAxisThreshold;
    case kLeftStickRight:
        return mLX >= kAxisThreshold;
    case kLeftStickLeft:
        return mLX <= -kAxisThreshold;
    case kRightStickUp:
        return mRY >= kAxisThreshold;
    case kRightStickDown:
        return mRY <= -kAxisThreshold;
    case kRightStickRight:
        return mRX >= kAxisThreshold;
    case kRightStickLeft:
        return mRX <= -kAxisThreshold;
    case kLeftTrigger:
        return mPadState->mState.mLeftTrigger >= kTriggerThreshold;
    case kRightTrigger:
        return mPadState->mState.mRightTrigger >= kTriggerThreshold;
    default:
        break;
    }
    if (code == 0 || code > 0xFFFF)
        return false;
    const uint16_t bits = static_cast<uint16_t>(code);
    return (mPadButtons & bits) == bits;
}

bool InputManager::PadBindingHeld(const std::string& name)
{
    // The state of the last poll; an unplugged pad keeps its last values there, hence the read.
    if (name.empty() || !ReadPad())
        return false;
    const int32_t code = LookUpBinding(name);
    return code > 0 && PadCodeHeld(static_cast<uint32_t>(code));
}

int32_t InputManager::AnyKeyPressed(int32_t except)
{
    // Keys SFML cannot name arrive as -1 (Unknown): they are no use as a binding.
    for (auto& key : mKeysDown)
        if (key.second && key.first >= 0 && key.first != except)
        {
            key.second = false;
            mPadActive = false;
            return key.first;
        }
    for (auto it = mKeysTapped.begin(); it != mKeysTapped.end(); ++it)
        if (it->first >= 0 && it->first != except)
        {
            const int32_t code = it->first;
            mKeysTapped.erase(it);
            mPadActive = false;
            return code;
        }
    return -1;
}

uint32_t InputManager::AnyPadPressed()
{
    if (!ReadPad())
        return 0;
    for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1)
        if ((mPadButtons & bit) != 0 && PadButtonPressed(bit))
            return bit;
    for (uint32_t code = kLeftStickUp; code <= kRightStickLeft; ++code)
        if (PadAxisPressed(code))
            return code;
    for (uint32_t code : {kLeftTrigger, kRightTrigger})
        if (PadTriggerPressed(code))
            return code;
    return 0;
}

void InputManager::Vibrate(double left, double right)
{
    if (!mPadActive || !ReadPad())
        return;
    const auto speed = [](double v)
    {
        // Values outside 0..1 would wrap around in 16 bits.
        v = std::min(1.0, std::max(0.0, v));
        return static_cast<uint16_t>(v * 65535.0);
    };
    const uint16_t l = speed(left);
    const uint16_t r = speed(right);
    Gamepad::SetVibration(mPadState->mUserIndex, l, r);
    mMotorsRunning = l != 0 || r != 0;
}

} // namespace KV
