#include "Platform/Platform.h"

#include "Platform/ErrorWindow.h"

#include <SDL2/SDL.h>
#include <SFML/Window/Window.hpp>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <iostream>
#include <malloc.h>

namespace KV
{
namespace Platform
{

namespace
{
std::function<void(const std::string&, const std::string&)>& ErrorBoxHandler()
{
    static std::function<void(const std::string&, const std::string&)> handler;
    return handler;
}

std::function<bool(const sf::Window&)>& FocusQuery()
{
    static std::function<bool(const sf::Window&)> query;
    return query;
}

std::function<float()>& RefreshRateQuery()
{
    static std::function<float()> query;
    return query;
}
} // namespace

void ShowErrorBox(const std::string& caption, const std::string& text, std::ostream* log)
{
    std::cerr << caption << ": " << text << std::endl;
    if (ErrorBoxHandler())
    {
        ErrorBoxHandler()(caption, text);
        return;
    }
    // SDL's message box needs only its own X connection, not an SDL window; it blocks until
    // the player dismisses it.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0)
    {
        if (log)
            *log << "Platform::ShowErrorBox() Shown in the system message box" << std::endl;
        return;
    }
    // It fails outright on a system without X core fonts, without a display, or when SDL has
    // no message box for the desktop; the player must still learn why the game stops.
    std::string reason = SDL_GetError();
    const bool display = DisplayReachable();
    // SDL's X11 box runs in a child process, so its own error text is lost; name the usual
    // cause ourselves.
    if (display && !CoreFontAvailable("-*-*-medium-r-normal--*-120-*"))
        reason += "; the display has no X core font for it, package xfonts-base";
    if (!display)
    {
        if (log)
            *log << "Platform::ShowErrorBox() The system message box failed (" << reason
                 << ") and no display is reachable: the message went to stderr only" << std::endl;
        return;
    }
    if (log)
        *log << "Platform::ShowErrorBox() The system message box failed (" << reason
             << "), showing the game's own box" << std::endl;
    std::string font;
    const bool shown = ShowErrorWindow(caption, text, &font);
    if (log)
    {
        if (!shown)
            *log << "Platform::ShowErrorBox() The game's own box could not be opened either" << std::endl;
        else
            *log << "Platform::ShowErrorBox() Shown in the game's own box, font: "
                 << (font.empty() ? "none found" : font) << std::endl;
    }
}

bool WindowHasFocus(const sf::Window& window)
{
    if (FocusQuery())
        return FocusQuery()(window);
    return window.hasFocus();
}

void BringWindowToFront(sf::Window& window) { window.requestFocus(); }

void SetErrorBoxHandler(std::function<void(const std::string&, const std::string&)> handler)
{
    ErrorBoxHandler() = std::move(handler);
}

void SetFocusQuery(std::function<bool(const sf::Window&)> query) { FocusQuery() = std::move(query); }

float DisplayRefreshRate()
{
    if (RefreshRateQuery())
        return RefreshRateQuery()();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0.f;
    float rate = 0.f;
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase))
        if (XRRScreenConfiguration* config = XRRGetScreenInfo(display, DefaultRootWindow(display)))
        {
            rate = static_cast<float>(XRRConfigCurrentRate(config));
            XRRFreeScreenConfigInfo(config);
        }
    XCloseDisplay(display);
    // A virtual display may report 0 or nonsense; the caller then keeps its default.
    return rate >= 20.f && rate <= 500.f ? rate : 0.f;
}

void SetRefreshRateQuery(std::function<float()> query) { RefreshRateQuery() = std::move(query); }

void KeepLargeAllocationsApart()
{
    // The software renderer allocates large short-lived buffers (frame copies and resolves of
    // several megabytes) many times a minute. glibc raises its mapping threshold to the size
    // of the first such block freed, so from then on they come from the main heap, and small
    // long-lived allocations placed between them keep the heap from ever shrinking back: the
    // resident size crept up by a fraction of a megabyte a minute over a long session, though
    // nothing was held. A fixed threshold keeps large blocks out of the heap for good.
    // It stands at 256 KiB, not higher: a change of screen frees and makes again many blocks
    // between that and a megabyte (pictures and tile atlases under a megabyte, the renderer's
    // storage for them, pack entries read whole, the glows' working buffers), and in the heap
    // they left holes of up to a few megabytes that the next screen did not fill. Every visit
    // to a stage after the first sat 5 MB higher for it (play peaking at 180-182 MB instead
    // of 174-176); with mappings of their own they go back to the system as they are freed.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
}

void ReturnFreedMemory()
{
    // glibc gives heap memory back only from the top of a heap. A change of screen frees many
    // blocks under the 256 KiB that get mappings of their own, below the top of the heaps (the
    // decoder threads' file buffers and working memory among them, in those threads' heaps),
    // and the next screen does not fill all of those holes: they stayed resident and counted
    // towards the game's peak, which falls at those very changes. Trimming walks the heaps once
    // (one to a few milliseconds), so it runs only there.
    malloc_trim(0);
}

} // namespace Platform
} // namespace KV
