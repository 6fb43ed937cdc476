#include "Platform/Gamepad.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace KV
{

namespace
{
bool gInitialised = false;
bool gInitFailed = false;
SDL_GameController* gController = nullptr;
uint32_t gPacket = 0;

bool EnsureInitialised()
{
    if (gInitialised)
        return true;
    if (gInitFailed)
        return false;
    // SDL would otherwise turn SIGINT/SIGTERM into a quit event nobody reads, and the game
    // could no longer be stopped by a signal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game reads the pad only while its window is in front, so background events are fine.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    {
        gInitFailed = true;
        return false;
    }
    // We poll; queued device events would only pile up unread.
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
    gInitialised = true;
    return true;
}

// The controller behind user index 0, opened on demand and re-opened after a pad is unplugged.
SDL_GameController* Controller(uint32_t userIndex)
{
    if (userIndex != 0 || !EnsureInitialised())
        return nullptr;
    // Refreshes device lists and the state of every open pad.
    SDL_GameControllerUpdate();
    if (gController && !SDL_GameControllerGetAttached(gController))
    {
        SDL_GameControllerClose(gController);
        gController = nullptr;
    }
    if (!gController)
    {
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count && !gController; ++i)
            if (SDL_IsGameController(i))
                gController = SDL_GameControllerOpen(i);
        if (gController)
            SDL_GameControllerUpdate();
    }
    return gController;
}

int16_t FlipY(Sint16 value)
{
    // SDL's Y grows downwards, XInput's upwards; -32768 has no positive twin.
    return static_cast<int16_t>(std::min(32767, -static_cast<int>(value)));
}

uint8_t Trigger(Sint16 value)
{
    const int v = std::max(0, static_cast<int>(value));
    return static_cast<uint8_t>(v * 255 / 32767);
}
} // namespace

bool Gamepad::GetState(uint32_t userIndex, GamepadState* state)
{
    SDL_GameController* pad = Controller(userIndex);
    if (!pad || !state)
        return pad != nullptr;

    static const struct
    {
        SDL_GameControllerButton button;
        uint16_t bit;
    } kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kDpadRight},
        {SDL_CONTROLLER_BUTTON_START, kStart},
        {SDL_CONTROLLER_BUTTON_BACK, kBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kLeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kA},
        {SDL_CONTROLLER_BUTTON_B, kB},
        {SDL_CONTROLLER_BUTTON_X, kX},
        {SDL_CONTROLLER_BUTTON_Y, kY},
    };
    GamepadState next;
    for (const auto& b : kButtons)
        if (SDL_GameControllerGetButton(pad, b.button))
            next.mButtons |= b.bit;
    next.mLeftTrigger = Trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    next.mRightTrigger = Trigger(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    next.mThumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    next.mThumbLY = FlipY(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    next.mThumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    next.mThumbRY = FlipY(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));

    // Like XInput, the packet number changes only when the state did.
    const bool changed = next.mButtons != state->mButtons || next.mLeftTrigger != state->mLeftTrigger ||
                         next.mRightTrigger != state->mRightTrigger || next.mThumbLX != state->mThumbLX ||
                         next.mThumbLY != state->mThumbLY || next.mThumbRX != state->mThumbRX ||
                         next.mThumbRY != state->mThumbRY;
    if (changed)
        ++gPacket;
    next.mPacketNumber = gPacket;
    *state = next;
    return true;
}

bool Gamepad::SetVibration(uint32_t userIndex, uint16_t leftMotor, uint16_t rightMotor)
{
    SDL_GameController* pad = Controller(userIndex);
    if (!pad)
        return false;
    // XInput motors run until told otherwise; SDL wants a duration, and caps it near a minute.
    // The game sets the speeds every frame while it vibrates and stops them when done.
    SDL_GameControllerRumble(pad, leftMotor, rightMotor, leftMotor || rightMotor ? 60000 : 0);
    return true;
}

void Gamepad::Shutdown()
{
    if (gController)
        SDL_GameControllerClose(gController);
    gController = nullptr;
    if (gInitialised)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    gInitialised = false;
    gInitFailed = false;
}

} // namespace KV
