#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace sf
{
class Window;
}

namespace KV
{
namespace Platform
{

// A blocking message with a caption and an error icon. Goes to stderr as well, so that a
// failure is never silent even where no message box can be shown. The system's box is tried
// first; when it cannot be shown the game's own window carries the same caption and text.
// Which box was used, and why the system's failed, is written to `log` when one is given.
void ShowErrorBox(const std::string& caption, const std::string& text, std::ostream* log = nullptr);

// Whether the game window is the one the desktop has in front.
bool WindowHasFocus(const sf::Window& window);

// Brings the window to the front (the first time the main menu opens).
void BringWindowToFront(sf::Window& window);

// The refresh rate of the display the game runs on, in Hz, or 0 when it cannot be told (no
// display, no RandR, a rate outside 20..500 Hz).
float DisplayRefreshRate();

// Keeps every allocation of 256 KiB or more in a mapping of its own, given back to the system
// when it is freed (see Platform.cpp for why a long session and revisited screens need this).
void KeepLargeAllocationsApart();

// Hands the free pages inside the heaps back to the system. Called where a screen's pictures
// were just let go or brought back (see Platform.cpp).
void ReturnFreedMemory();

// Test seams: replace the platform behaviour so tests can observe calls without a desktop.
// Pass an empty function to restore the real behaviour.
void SetErrorBoxHandler(std::function<void(const std::string&, const std::string&)> handler);
void SetFocusQuery(std::function<bool(const sf::Window&)> query);
void SetRefreshRateQuery(std::function<float()> query);

} // namespace Platform
} // namespace KV
