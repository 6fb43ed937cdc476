#include "Platform/Platform.h"

#include <SDL2/SDL.h>
#include <SFML/Window/Window.hpp>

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
} // namespace

void ShowErrorBox(const std::string& caption, const std::string& text)
{
    std::cerr << caption << ": " << text << std::endl;
    if (ErrorBoxHandler())
    {
        ErrorBoxHandler()(caption, text);
        return;
    }
    // SDL's message box needs only the video subsystem's X connection, not an SDL window;
    // it blocks until the player dismisses it.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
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

void KeepLargeAllocationsApart()
{
    // The software renderer allocates large short-lived buffers (frame copies and resolves of
    // several megabytes) many times a minute. glibc raises its mapping threshold to the size
    // of the first such block freed, so from then on they come from the main heap, and small
    // long-lived allocations placed between them keep the heap from ever shrinking back: the
    // resident size crept up by a fraction of a megabyte a minute over a long session, though
    // nothing was held. A fixed threshold keeps large blocks out of the heap for good.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

} // namespace Platform
} // namespace KV
