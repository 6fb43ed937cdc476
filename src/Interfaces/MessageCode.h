#pragma once

#include <cstdint>

namespace KV
{

// Every code the message queue carries. A message has no data and reaches every active screen,
// so a code means the same thing to all of them; the comment says who sends it.
enum MessageCode : int32_t
{
    VideoModeChanged = 0,    // Core::ChangeVideoMode re-created the window
    ScreenFadeInDone = 1,    // a screen's own fade-in finished (TScreen::UpdateFade)
    ScreenFadeOutDone = 2,   // a screen's own fade-out finished
    GameWon = 3,             // the rules decided the level is won
    GameLost = 4,            // the rules decided the level is lost
    CoreFadeDone = 5,        // the screen-wide fade reached a target above black
    CoreFadeBlack = 6,       // the screen-wide fade reached black
    OverlayClosed = 7,       // the pause menu's or the confirmation's panel finished closing
    MenuFadeInStarted = 8,   // MenuManager: a page began to fade in
    MenuFadeOutStarted = 9,  // MenuManager: a page began to fade out
    MenuFadeInDone = 10,     // MenuManager: the fade-in finished
    MenuFadeOutDone = 11,    // MenuManager: the fade-out finished
    MenuSelectionMoved = 12, // MenuManager: the highlight moved to another item
    SoundDrop = 14,          // the rules: a pair was dropped
    SoundHit = 15,           // the rules: a block landed hard
    SoundExplosion = 16,     // the rules: a group exploded
    SoundRowClear = 17,      // the rules: a row-clear block went off
    SoundBomb = 18           // the rules: a bomb went off
};

} // namespace KV
