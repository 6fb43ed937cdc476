#include "Platform/Platform.h"

#include <SDL2/SDL.h>
#include <SFML/Window/Window.hpp>

#include <iostream>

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

} // namespace Platform
} // namespace KV
