#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KV
{

class Core;
class TScreen;

// Keeps every screen of the game under a string identifier, in registration order.
class ScreenManager
{
public:
    explicit ScreenManager(Core* ptrCore) : mCore(ptrCore) {}
    ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // Takes the screen over; it lives until the manager goes.
    void RegisterScreen(std::unique_ptr<TScreen> screen, const std::string& id, bool activate, bool focus);
    void ActivateScreen(const std::string& id, bool focus);
    void DeactivateScreen(const std::string& id);
    void DeactivateScreen(TScreen* screen);
    TScreen* GetScreen(const std::string& id) const;
    void RemoveFocus(TScreen* screen);

    Core* mCore;
    // Entries in registration order; lookups find the first entry with an identifier.
    std::vector<std::pair<std::string, std::unique_ptr<TScreen>>> mScreens;
};

} // namespace KV
