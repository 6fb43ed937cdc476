#include "Classes/Core.h"

#include "Assets/ShaderPakKey.h"
#include "Classes/AssetManager.h"
#include "Classes/ConfigManager.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/MusicPlayer.h"
#include "Classes/ParticleManager.h"
#include "Classes/ScreenManager.h"
#include "Effects/LinearPath.h"
#include "Effects/PlainTexture.h"
#include "Interfaces/TScreen.h"
#include "Platform/AtomicFile.h"
#include "Platform/Platform.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace KV
{

Core::Core(int argc, char** argv)
    : mVideoMode(1280, 720, 32), mContextSettings(0, 0, 0, 2, 0), mWindowStyle(sf::Style::Close),
      mExitCode(0), mFrameSleepMs(9), mUpdatesPerSecond(120), mAccumulator(0.0), mEscapeQuits(true),
      mScreenFadeValue(1.f), mScreenFadeTarget(1.f), mScreenFading(false), mScreenFadeSpeed(1.f),
      mFadeShader(nullptr), mStepSeconds(1.0 / 120.0), mLoadingScreenShown(false), mAspect(Aspect4x3),
      mAspectDirty(true), mArgc(argc), mArgv(argv), mGpuCheck(true), mRunning(false), mHasFocus(true),
      mBackgroundLoading(true), mShowCursor(false), mCursorShown(false), mCursorSprite(nullptr)
{
    Platform::KeepLargeAllocationsApart();
    mLog.Open("log.txt");
    mLog << "Core::Core() Core constructor called" << std::endl;
}

Core::~Core()
{
    // The managers left (Init stopped early, or a core used without Run) go before the log.
    ReleaseManagers();
    mLog.Close();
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
    mConfigManager = std::make_unique<ConfigManager>();
    mConfigManager->Init(this);
    RemoveWriteLeftovers(".", {"config.cfg", "bindings.cfg", "savegame.kvs", "records.kvs"}, mLog.Stream(),
                         "Core::Init() ");
    CheckFolderWritable();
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
            // The log block first: it completes the check's line, and it is on disk even if
            // the player never dismisses the box.
            mLog << "\n===================================================\n"
                 << "Core::Init() Fatal error! " << message << "\n"
                 << "===================================================" << std::endl;
            Platform::ShowErrorBox("Fatal Error", message, &mLog.Stream());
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
    mContextSettings.antialiasingLevel = ChooseAntialiasing(RendererName());
    mWindow.create(mVideoMode, mWindowTitle, mWindowStyle, mContextSettings);
    PlaceWindow();
    mWindow.setVerticalSyncEnabled(true);
    UseDisplayRefreshRate();
    if (mSoftwareRenderer && PlainTexture::Enable())
    {
        mLog << "Core::Init() White sprites are drawn through a plain texture shader" << std::endl;
        // The renderer's fast path for rectangles needs those shaders: pictures and caches are
        // stored as BGRA and sprites drawn as rectangles from here on.
        LinearPath::Enable(true);
        mLog << "Core::Init() Pictures are stored for the software renderer's fast path" << std::endl;
    }

    // A missing or odd-sized icon only costs the window its icon.
    if (mWindowIcon.loadFromFile("data/appIcon.png") && mWindowIcon.getSize() == sf::Vector2u(32, 32))
        mWindow.setIcon(32, 32, mWindowIcon.getPixelsPtr());
    else
        mLog << "Core::Init() Window icon data/appIcon.png missing or not 32x32, keeping the default"
             << std::endl;

    mWindow.clear(sf::Color(0, 0, 0, 255));
    mWindow.display();

    mAssetManager = std::make_unique<AssetManager>();
    mAssetManager->Init(this);
    mAssetManager->OpenTexturePak("data/textures.kpk");
    mAssetManager->OpenShaderPak("data/shaders.kpk", kShaderPakKey);
    mInputManager = std::make_unique<InputManager>(this);
    mLog << "InputManager::Init() InputManager initialized." << std::endl;
    mParticleManager = std::make_unique<ParticleManager>(&mWindow, this);
    mLog << "ParticleManager::Init() ParticleManager initialized" << std::endl;
    mMessages = std::make_unique<MessageQueue>();
    mGameCore = std::make_unique<GameCore>();
    mGameCore->Init(this);
    mMusicPlayer = std::make_unique<MusicPlayer>(this);
    mLog << "MusicPlayer::Init() MusicPlayer initialized." << std::endl;
    // The screens are registered later (CreateStartupScreens); their manager is made last so
    // that it is the first to go.
    mScreenManager = std::make_unique<ScreenManager>(this);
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

std::string Core::RendererName()
{
    // A context of our own for the question: the window is not open yet. The entry point is
    // looked up at run time, so the game needs no OpenGL library of its own to link against.
    sf::Context context;
    using GetString = const unsigned char* (*)(unsigned int);
    const auto getString = reinterpret_cast<GetString>(sf::Context::getFunction("glGetString"));
    const unsigned int glRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(glRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

bool Core::IsSoftwareRenderer(const std::string& renderer)
{
    std::string name = renderer;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader",
                              "gdi generic", "basic render"})
        if (name.find(known) != std::string::npos)
            return true;
    return false;
}

unsigned int Core::ChooseAntialiasing(const std::string& renderer)
{
    // Multisampling smooths nothing in a game of axis-aligned sprites that a player would see,
    // and a software rasteriser pays for it with every pixel of every frame (about twice the
    // frame). A graphics card gets the level the game always asked for.
    const bool software = IsSoftwareRenderer(renderer);
    mSoftwareRenderer = software;
    const unsigned int level = software ? 0u : 8u;
    mLog << "Core::Init() Renderer \"" << renderer << "\": " << (software ? "software rasteriser, " : "")
         << "antialiasing level " << level << std::endl;
    return level;
}

void Core::UseDisplayRefreshRate()
{
    // Frames are paced to what the display shows: a 144 Hz display gets 144 frames, and where
    // the rate is not reported (a virtual display) 60 is the safe guess.
    const float reported = Platform::DisplayRefreshRate();
    mRefreshRate = reported > 0.f ? reported : 60.f;
    mLog << "Core::UseDisplayRefreshRate() Pacing frames to " << mRefreshRate << " Hz"
         << (reported > 0.f ? "" : " (the display reports no rate)") << std::endl;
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

sf::Vector2u Core::DefaultDisplaySize(unsigned int desktopWidth, unsigned int desktopHeight,
                                      std::string* logLine)
{
    const double aspect =
        static_cast<double>(desktopWidth) / static_cast<double>(std::max(desktopHeight, 1u));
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
    const std::pair<const char*, int32_t> defaults[] = {{"fullscreen", 0},
                                                        {"musicenabled", 1},
                                                        {"musicvolume", 50},
                                                        {"reducemotion", 0},
                                                        {"screenheight", static_cast<int32_t>(size.y)},
                                                        {"screenwidth", static_cast<int32_t>(size.x)},
                                                        {"soundenabled", 1},
                                                        {"soundvolume", 100},
                                                        {"vibration", 1}};

    mConfigManager->mFilename = "config.cfg";
    const bool readOk = mConfigManager->ReadConfig();
    for (const auto& d : defaults)
        if (!readOk || mConfigManager->mValues.find(d.first) == mConfigManager->mValues.end())
            mConfigManager->SetInt(d.first, d.second);

    const int32_t width = mConfigManager->GetInt("screenwidth");
    const int32_t height = std::max(mConfigManager->GetInt("screenheight"), 1);
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    const bool supported = (aspect == 4.0 / 3.0 && width == 1024) ||
                           (aspect == 16.0 / 9.0 && width == 1280) || (aspect == 1.6 && width == 1280);
    if (!supported)
    {
        mConfigManager->SetInt("screenwidth", static_cast<int32_t>(size.x));
        mConfigManager->SetInt("screenheight", static_cast<int32_t>(size.y));
    }
    mConfigManager->SaveConfig();
}

void Core::CheckFolderWritable()
{
    // A read-only or full folder costs the player every change made in this session; say so
    // once at the start rather than let settings and progress vanish without a word. The game
    // itself goes on as always: what cannot be written stays in memory.
    std::string reason;
    if (FolderAcceptsWrites(".", reason))
        return;
    const std::string folder = boost::filesystem::current_path().string();
    mLog << "Core::CheckFolderWritable() Cannot write in " << folder << ": " << reason
         << "; settings, key bindings and progress are kept in memory only" << std::endl;
    Platform::ShowErrorBox("Cannot save",
                           "Tilvan cannot write in its folder " + folder + " (" + reason + ").\n\n" +
                               "You can play, but changed settings, key bindings and progress will not be "
                               "kept, and screenshots cannot be saved.\n\n" +
                               "Free some disk space or make the folder writable, then start the game again.",
                           &mLog.Stream());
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
    ReleaseManagers();
    mLog << "Core::Cleanup() Cleanup complete" << std::endl;
}

void Core::ReleaseManagers()
{
    // Reverse start-up order, the order their declaration gives them: screens first (they
    // unload through the other managers), the settings last.
    mScreenManager.reset();
    mMusicPlayer.reset();
    mGameCore.reset();
    mMessages.reset();
    mParticleManager.reset();
    mInputManager.reset();
    mAssetManager.reset();
    // The fade shader and the cursor belonged to the asset manager.
    mFadeShader = nullptr;
    mCursorSprite = nullptr;
    mConfigManager.reset();
    PlainTexture::Disable();
}

void Core::Adopt(std::unique_ptr<ConfigManager> manager)
{
    mConfigManager = std::move(manager);
}

void Core::Adopt(std::unique_ptr<AssetManager> manager)
{
    mAssetManager = std::move(manager);
}

void Core::Adopt(std::unique_ptr<InputManager> manager)
{
    mInputManager = std::move(manager);
}

void Core::Adopt(std::unique_ptr<MessageQueue> queue)
{
    mMessages = std::move(queue);
}

void Core::Adopt(std::unique_ptr<GameCore> model)
{
    mGameCore = std::move(model);
}

void Core::Adopt(std::unique_ptr<ScreenManager> manager)
{
    mScreenManager = std::move(manager);
}

void Core::Quit(int32_t code)
{
    mLog << "Core::Quit() Quitting with exit code " << code << std::endl;
    mExitCode = code;
    mRunning = false;
}

void Core::ApplyScreenShader(sf::Shader* shader, unsigned int reach)
{
    assert(shader != NULL && "Core::ApplyScreenShader() Shader given is null");
    // The copies are made when a post effect first needs them (1.3 MB at 1280 x 800, which
    // the menus never use) and given back when the gameplay screen goes.
    mScreenPass.Apply(mWindow, *shader, reach);
}

bool Core::ApplyChannelShifts(const std::array<sf::Vector2f, 3>& shifts, unsigned int reach)
{
    return mScreenPass.ApplyChannelShifts(mWindow, shifts, reach);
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
    UseDisplayRefreshRate();
    mWindow.setMouseCursorVisible(false);
    // Copies of the old width are of no use; the next post effect makes them anew.
    mScreenPass.Release();
    mWindow.clear(sf::Color(0, 0, 0, 255));
    mWindow.display();
    if (mScreenManager)
        for (auto& entry : mScreenManager->mScreens)
            if (entry.second->mLoaded)
                entry.second->UpdateLayout();
    mAspectDirty = true;
    if (mMessages)
        mMessages->push_back(VideoModeChanged);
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
