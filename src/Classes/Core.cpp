#include "Classes/Core.h"

#include "Assets/ShaderPakKey.h"
#include "Classes/AssetManager.h"
#include "Classes/ConfigManager.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/MusicPlayer.h"
#include "Classes/ParticleManager.h"
#include "Classes/ScreenManager.h"
#include "Interfaces/TScreen.h"
#include "Platform/AtomicFile.h"
#include "Platform/Platform.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace KV
{

Core::Core(int argc, char** argv)
    : mVideoMode(1280, 720, 32), mContextSettings(0, 0, 0, 2, 0), mWindowStyle(sf::Style::Close), mExitCode(0),
      mScreenManager(nullptr), mAssetManager(nullptr), mConfigManager(nullptr), mInputManager(nullptr),
      mMessages(nullptr), mParticleManager(nullptr), mGameCore(nullptr), mMusicPlayer(nullptr), mFrameSleepMs(9),
      mUpdatesPerSecond(120), mAccumulator(0.0), mEscapeQuits(true), mScreenFadeValue(1.f), mScreenFadeTarget(1.f),
      mScreenFading(false), mScreenFadeSpeed(1.f), mFadeShader(nullptr), mStepSeconds(1.0 / 120.0),
      mLoadingScreenShown(false), mAspect(Aspect4x3), mAspectDirty(true), mArgc(argc), mArgv(argv), mGpuCheck(true),
      mRunning(false), mHasFocus(true), mBackgroundLoading(true), mShowCursor(false), mCursorShown(false),
      mCursorSprite(nullptr)
{
    Platform::KeepLargeAllocationsApart();
    mLog.open("log.txt", std::ios::out | std::ios::trunc);
    mLog << "Core::Core() Core constructor called" << std::endl;
}

Core::~Core()
{
    mLog.close();
    if (mWindow.isOpen())
        mWindow.close();
}

int32_t Core::Run()
{
    mLog << "Core::Run() Running application..." << std::endl;
    mRunning = true;
    Init();
    if (mRunning)
    {
        CreateStartupScreens();
        Loop();
    }
    // A quit during start-up (a missing shader or texture) still frees what Init made.
    if (mScreenManager)
        Cleanup();
    mLog << "Core::Run() Returning with exit code " << mExitCode << std::endl;
    return mExitCode;
}

std::string Core::GpuCheckMessage(unsigned int maxTextureSize, bool shadersAvailable)
{
    std::ostringstream text;
    bool failed = false;
    if (maxTextureSize < 2048)
    {
        failed = true;
        text << "Your graphics card doesn't support required maximum texture size.\n\n"
             << "Your card: support up to " << maxTextureSize << " pixels\n"
             << "Required: minimum 2048 pixels.\n\n";
    }
    if (!shadersAvailable)
    {
        failed = true;
        text << "Your graphics card doesn't support GLSL shaders.\n\n";
    }
    if (!failed)
        return std::string();
    text << "Please update your graphics card drivers and/or upgrade your graphics card.";
    return text.str();
}

void Core::Init()
{
    mLog << "Core::Init() Initializing core" << std::endl;
    mConfigManager = new ConfigManager();
    mConfigManager->Init(this);
    RemoveWriteLeftovers(".", {"config.cfg", "bindings.cfg", "savegame.kvs"}, mLog, "Core::Init() ");
    LoadSettings();
    HandleCommandLine();

    if (mGpuCheck)
    {
        mLog << "Core::Init() Doing the GPU check... ";
        const std::string message = GpuCheckMessage(sf::Texture::getMaximumSize(), sf::Shader::isAvailable());
        if (message.empty())
            mLog << "Done, all is fine." << std::endl;
        else
        {
            Platform::ShowErrorBox("Fatal Error", message);
            mLog << "\n===================================================\n"
                 << "Core::Init() Fatal error! " << message << "\n"
                 << "===================================================" << std::endl;
            Quit(-3);
            return;
        }
    }
    else
        mLog << "Core::Init() Skipping GPU check..." << std::endl;

    mVideoMode = sf::VideoMode(static_cast<unsigned int>(mConfigManager->GetInt("screenwidth")),
                               static_cast<unsigned int>(mConfigManager->GetInt("screenheight")), 32);
    if (mConfigManager->GetBool("fullscreen"))
        mWindowStyle = sf::Style::Fullscreen;

    mLog << "Core::Init() Creating window" << std::endl;
    mWindowTitle = "Tilvan";
    mContextSettings.antialiasingLevel = 8;
    mWindow.create(mVideoMode, mWindowTitle, mWindowStyle, mContextSettings);
    PlaceWindow();
    mWindow.setVerticalSyncEnabled(true);

    // A missing or odd-sized icon only costs the window its icon.
    if (mWindowIcon.loadFromFile("data/appIcon.png") && mWindowIcon.getSize() == sf::Vector2u(32, 32))
        mWindow.setIcon(32, 32, mWindowIcon.getPixelsPtr());
    else
        mLog << "Core::Init() Window icon data/appIcon.png missing or not 32x32, keeping the default" << std::endl;

    mScreenCopy.create(mVideoMode.width, mVideoMode.height);
    mWindow.clear(sf::Color(0, 0, 0, 255));
    mWindow.display();

    mScreenManager = new ScreenManager(this);
    mAssetManager = new AssetManager();
    mAssetManager->Init(this);
    mAssetManager->OpenTexturePak("data/textures.kpk");
    mAssetManager->OpenShaderPak("data/shaders.kpk", kShaderPakKey);
    mInputManager = new InputManager(this);
    mLog << "InputManager::Init() InputManager initialized." << std::endl;
    mParticleManager = new ParticleManager(&mWindow, this);
    mLog << "ParticleManager::Init() ParticleManager initialized" << std::endl;
    mMessages = new MessageQueue();
    mGameCore = new GameCore();
    mGameCore->Init(this);
    mMusicPlayer = new MusicPlayer(this);
    mLog << "MusicPlayer::Init() MusicPlayer initialized." << std::endl;
    mFadeShader = mAssetManager->LoadShader("shader_fade", "fade.fx");
    mFadeShader->mAsset->setUniform("phase", 1.f);
    mShowCursor = false;
    mCursorSprite = mAssetManager->LoadTexture("tex_mouse_cursor", "mousecursor.png", true)->GetSprite(false);
    // The pointer's tip sits 3 pixels into the image; the tilt makes it read as a pointer.
    mCursorSprite->setOrigin(3.f, 3.f);
    mCursorSprite->setRotation(-15.f);

    mWindow.setMouseCursorVisible(false);
    mCursorShown = false;
}

void Core::PlaceWindow()
{
    // SFML centres a new window's y with the desktop width; centre it ourselves.
    if (mWindowStyle == sf::Style::Fullscreen)
        return;
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    const int x = (static_cast<int>(desktop.width) - static_cast<int>(mVideoMode.width)) / 2;
    const int y = (static_cast<int>(desktop.height) - static_cast<int>(mVideoMode.height)) / 2;
    mWindow.setPosition(sf::Vector2i(std::max(0, x), std::max(0, y)));
}

sf::Vector2u Core::DefaultDisplaySize(unsigned int desktopWidth, unsigned int desktopHeight, std::string* logLine)
{
    const double aspect = static_cast<double>(desktopWidth) / static_cast<double>(std::max(desktopHeight, 1u));
    std::string line;
    sf::Vector2u size;
    if (aspect == 4.0 / 3.0)
    {
        line = "Detected a 4:3 resolution...";
        size = {1024, 768};
    }
    else if (aspect == 16.0 / 9.0)
    {
        line = "Detected a 16:9 resolution...";
        size = {1280, 720};
    }
    else if (aspect == 1.6)
    {
        line = "Detected a 16:10 resolution...";
        size = {1280, 800};
    }
    else
    {
        line = "Detected an unknown/unsupported resolution. Defaulting to 4:3...";
        size = {1024, 768};
    }
    if (logLine)
        *logLine = line;
    return size;
}

void Core::LoadSettings()
{
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    std::string line;
    const sf::Vector2u size = DefaultDisplaySize(desktop.width, desktop.height, &line);
    mLog << line << std::endl;

    // Already in ascending byte order of the key names.
    const std::pair<const char*, int32_t> defaults[] = {
        {"fullscreen", 0},   {"musicenabled", 1},
        {"musicvolume", 50}, {"screenheight", static_cast<int32_t>(size.y)},
        {"screenwidth", static_cast<int32_t>(size.x)}, {"soundenabled", 1},
        {"soundvolume", 100}, {"vibration", 1}};

    mConfigManager->mFilename = "config.cfg";
    const bool readOk = mConfigManager->ReadConfig();
    for (const auto& d : defaults)
        if (!readOk || mConfigManager->mValues.find(d.first) == mConfigManager->mValues.end())
            mConfigManager->SetInt(d.first, d.second);

    const int32_t width = mConfigManager->GetInt("screenwidth");
    const int32_t height = std::max(mConfigManager->GetInt("screenheight"), 1);
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    const bool supported = (aspect == 4.0 / 3.0 && width == 1024) || (aspect == 16.0 / 9.0 && width == 1280) ||
                           (aspect == 1.6 && width == 1280);
    if (!supported)
    {
        mConfigManager->SetInt("screenwidth", static_cast<int32_t>(size.x));
        mConfigManager->SetInt("screenheight", static_cast<int32_t>(size.y));
    }
    mConfigManager->SaveConfig();
}

void Core::HandleCommandLine()
{
    mLog << "Core::HandleCommandLine() Handling command line commands." << std::endl;
    for (int i = 1; i < mArgc; ++i)
        if (mArgv[i] && std::string(mArgv[i]) == "-nogpucheck")
            mGpuCheck = false;
}

void Core::Cleanup()
{
    mLog << "Core::Cleanup() Doing the cleanup" << std::endl;
    delete mGameCore;
    mGameCore = nullptr;
    delete mScreenManager;
    mScreenManager = nullptr;
    delete mAssetManager;
    mAssetManager = nullptr;
    // The fade shader and the cursor belonged to the asset manager.
    mFadeShader = nullptr;
    mCursorSprite = nullptr;
    delete mConfigManager;
    mConfigManager = nullptr;
    delete mInputManager;
    mInputManager = nullptr;
    delete mMessages;
    mMessages = nullptr;
    delete mParticleManager;
    mParticleManager = nullptr;
    delete mMusicPlayer;
    mMusicPlayer = nullptr;
    mLog << "Core::Cleanup() Cleanup complete" << std::endl;
}

void Core::Quit(int32_t code)
{
    mLog << "Core::Quit() Quitting with exit code " << code << std::endl;
    mExitCode = code;
    mRunning = false;
}

void Core::ApplyScreenShader(sf::Shader* shader)
{
    assert(shader != NULL && "Core::ApplyScreenShader() Shader given is null");
    mScreenCopy.update(mWindow);
    sf::Sprite copy(mScreenCopy);
    copy.setPosition(0.f, 0.f);
    mWindow.draw(copy, sf::RenderStates(shader));
}

void Core::ChangeVideoMode(const sf::VideoMode& mode, bool fullscreen)
{
    mVideoMode = mode;
    mWindowStyle = fullscreen ? sf::Style::Fullscreen : sf::Style::Close;
    mWindow.create(mVideoMode, mWindowTitle, mWindowStyle, mContextSettings);
    PlaceWindow();
    // A re-created window starts without an icon.
    if (mWindowIcon.getSize() == sf::Vector2u(32, 32))
        mWindow.setIcon(32, 32, mWindowIcon.getPixelsPtr());
    mWindow.setVerticalSyncEnabled(true);
    mWindow.setMouseCursorVisible(false);
    mScreenCopy.create(mVideoMode.width, mVideoMode.height);
    mWindow.clear(sf::Color(0, 0, 0, 255));
    mWindow.display();
    if (mScreenManager)
        for (auto& entry : mScreenManager->mScreens)
            if (entry.second->mLoaded)
                entry.second->UpdateLayout();
    mAspectDirty = true;
    if (mMessages)
        mMessages->push_back(0);
}

AspectRatio Core::GetAspect()
{
    if (mAspectDirty)
    {
        const sf::Vector2u size = mWindow.getSize();
        const double aspect = static_cast<double>(size.x) / static_cast<double>(size.y);
        if (aspect == 4.0 / 3.0)
            mAspect = Aspect4x3;
        else if (aspect == 16.0 / 9.0)
            mAspect = Aspect16x9;
        else if (aspect == 1.6)
            mAspect = Aspect16x10;
        mAspectDirty = false;
    }
    return static_cast<AspectRatio>(mAspect);
}

} // namespace KV
