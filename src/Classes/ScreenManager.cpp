/*
 * Owns the screens and turns them on and off by identifier. RegisterScreen copies the Core's
 * services into a screen, so the Core's getters must already return what the screen will need.
 * Loading is lazy: the first activation calls StartLoading, later ones call OnActivate, and
 * deactivation leaves mLoaded set. Content is unloaded in the destructor, just before each screen
 * is destroyed.
 */
#include "Classes/ScreenManager.h"

#include "Classes/Core.h"
#include "Interfaces/TScreen.h"

namespace KV
{

void ScreenManager::RegisterScreen(std::unique_ptr<TScreen> owned, const std::string& id, bool activate, bool focus)
{
    TScreen* screen = owned.get();
    mCore->mLog << "ScreenManager::RegisterScreen() Registering screen with ID " << id << std::endl;
    screen->mCore = mCore;
    screen->mScreenManager = this;
    screen->mAssetManager = mCore->GetAssetManager();
    screen->mInputManager = mCore->GetInputManager();
    screen->mParticleManager = mCore->GetParticleManager();
    screen->mConfigManager = mCore->GetConfigManager();
    screen->mMessages = mCore->GetMessages();
    screen->mMusicPlayer = mCore->GetMusicPlayer();
    screen->mGameCore = mCore->GetGameCore();
    screen->mID = id;
    // Seconds per update: 60 updates a second give 1/60, about 0.0167.
    screen->mStep = 1.f / static_cast<float>(mCore->mUpdatesPerSecond);
    if (activate)
    {
        screen->mActive = true;
        screen->mFocused = focus;
        screen->mActivationClock.restart();
        if (screen->mLoaded)
            screen->OnActivate();
        else
        {
            screen->StartLoading();
            screen->mLoaded = true;
        }
    }
    // The entry is added last, so while StartLoading or OnActivate runs above, GetScreen does not
    // find this screen yet.
    mScreens.emplace_back(id, std::move(owned));
}

void ScreenManager::ActivateScreen(const std::string& id, bool focus)
{
    TScreen* screen = GetScreen(id);
    if (!screen)
        return;
    mCore->mLog << "ScreenManager::ActivateScreen() Activating screen with ID " << id << std::endl;
    // A screen that is already active goes through all of this again: its clock restarts and
    // OnActivate is called once more.
    screen->mFocused = focus;
    screen->mActive = true;
    screen->mActivationClock.restart();
    if (screen->mLoaded)
        screen->OnActivate();
    else
    {
        screen->StartLoading();
        screen->mLoaded = true;
    }
}

void ScreenManager::DeactivateScreen(const std::string& id)
{
    if (TScreen* screen = GetScreen(id))
        DeactivateScreen(screen);
}

void ScreenManager::DeactivateScreen(TScreen* screen)
{
    // Only addresses are compared here, so a pointer the manager does not hold is dropped before
    // anything reads through it.
    bool registered = false;
    for (const auto& entry : mScreens)
        registered = registered || entry.second.get() == screen;
    if (!registered)
        return;
    mCore->mLog << "ScreenManager::DeactivateScreen() Deactivating screen with ID " << screen->mID << std::endl;
    // OnDeactivate still sees mActive as true; mFocused keeps its value.
    screen->OnDeactivate();
    screen->mActive = false;
}

TScreen* ScreenManager::GetScreen(const std::string& id) const
{
    for (const auto& entry : mScreens)
        if (entry.first == id)
            return entry.second.get();
    return nullptr;
}

void ScreenManager::RemoveFocus(TScreen* screen)
{
    if (screen)
        screen->mFocused = false;
}

ScreenManager::~ScreenManager()
{
    if (!mScreens.empty())
    {
        mCore->mLog << "ScreenManager::~ScreenManager() Removing existing screens" << std::endl;
        for (auto& entry : mScreens)
        {
            if (entry.second->mLoaded)
                entry.second->UnloadContent();
            // The emptied slot stays in the list, so a lookup from a later screen's UnloadContent
            // gets null, not a dangling pointer.
            entry.second.reset();
        }
    }
    mScreens.clear();
}

} // namespace KV
