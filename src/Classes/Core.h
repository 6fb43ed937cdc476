#pragma once

#include "Classes/Log.h"
#include "Effects/BandedScreenPass.h"
#include "Interfaces/MessageCode.h"

#include <SFML/Graphics.hpp>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KV
{

class ScreenManager;
class AssetManager;
class ConfigManager;
class InputManager;
class ParticleManager;
class GameCore;
class MusicPlayer;
class ShaderAsset;
class TScreen;

enum AspectRatio : int32_t
{
    Aspect4x3 = 0,
    Aspect16x9 = 1,
    Aspect16x10 = 2
};

// The message queue: signed codes without data, first in first out, seen by every active screen.
using MessageQueue = std::vector<int32_t>;

// The one application object: owns the window, the log and every manager, and runs the main loop.
class Core
{
public:
    Core(int argc, char** argv);
    ~Core();

    int32_t Run();
    void Quit(int32_t code);
    // Draws a post-effect shader over the frame from a copy of it (see BandedScreenPass);
    // `reach`: the most rows away from its own that the shader reads for a pixel.
    void ApplyScreenShader(sf::Shader* shader, unsigned int reach);
    // The colour-split shader's picture drawn as plain copies, for a software renderer (see
    // BandedScreenPass::ApplyChannelShifts).
    // False, drawing nothing, where it cannot be drawn so.
    bool ApplyChannelShifts(const std::array<sf::Vector2f, 3>& shifts, unsigned int reach);
    // Frees what the post effects copy the frame into (made again when next needed).
    void ReleaseScreenCopy() { mScreenPass.Release(); }
    // Under a software renderer: makes the renderer let go of pictures released just before,
    // so that a screen switch does not hold the old screen's pictures and the new one's at
    // once. Call it between releasing the one set and decoding the other. Nothing on a GPU.
    void NudgeRendererToFree();
    // What the fade shader does to the frame (every colour times `brightness`), drawn as a
    // black veil: one blended pass instead of a window copy and a shader pass. Nothing at 1.
    static void DarkenWindow(sf::RenderTarget& target, float brightness);
    // The black veil's alpha for `brightness` (0 at 1 and above, 255 at 0 and below).
    static sf::Uint8 VeilAlpha(float brightness);
    void ChangeVideoMode(const sf::VideoMode& mode, bool fullscreen);
    AspectRatio GetAspect();
    void TakeScreenshot();
    // Starts the screen-wide fade from `from` to `to` (0 black, 1 normal) at `speed` (1 or 3);
    // message CoreFadeDone or CoreFadeBlack follows when it arrives.
    void StartScreenFade(float from, float to, float speed);

    // --- pieces of the frame, public so the loop's rules can be exercised one by one ---
    // Window events of one frame (at most 15), the focus test and input polling.
    void ProcessEvents();
    // Hands every queued code to the eligible screens, including codes queued meanwhile.
    void DeliverMessages();
    // Clamps one frame's duration, adds it to the accumulator and runs the fixed updates it
    // pays for. Returns the number of fixed updates run.
    int RunFixedUpdates(double frameSeconds);
    // One fixed-update step of the screen-wide fade.
    void UpdateScreenFade();
    // The managers the core owns; null before Init and after the cleanup.
    ConfigManager* GetConfigManager() const { return mConfigManager.get(); }
    AssetManager* GetAssetManager() const { return mAssetManager.get(); }
    InputManager* GetInputManager() const { return mInputManager.get(); }
    ParticleManager* GetParticleManager() const { return mParticleManager.get(); }
    MessageQueue* GetMessages() const { return mMessages.get(); }
    GameCore* GetGameCore() const { return mGameCore.get(); }
    MusicPlayer* GetMusicPlayer() const { return mMusicPlayer.get(); }
    ScreenManager* GetScreenManager() const { return mScreenManager.get(); }
    // A core used without Run (the unit tests) is handed the managers it needs one by one.
    void Adopt(std::unique_ptr<ConfigManager> manager);
    void Adopt(std::unique_ptr<AssetManager> manager);
    void Adopt(std::unique_ptr<InputManager> manager);
    void Adopt(std::unique_ptr<MessageQueue> queue);
    void Adopt(std::unique_ptr<GameCore> model);
    void Adopt(std::unique_ptr<ScreenManager> manager);

    // The graphics check's message text; empty when the card is good enough.
    static std::string GpuCheckMessage(unsigned int maxTextureSize, bool shadersAvailable);
    // Default display size for a desktop of the given size, with the log line that names it.
    static sf::Vector2u DefaultDisplaySize(unsigned int desktopWidth, unsigned int desktopHeight,
                                           std::string* logLine);
    // Whether a GL renderer string names a software rasteriser (Mesa's llvmpipe and kin).
    static bool IsSoftwareRenderer(const std::string& renderer);
    // Next screenshot number for a folder holding the given file names.
    static int NextScreenshotNumber(const std::vector<std::string>& fileNames);

    std::string mWindowTitle;
    sf::VideoMode mVideoMode;
    sf::RenderWindow mWindow;
    sf::ContextSettings mContextSettings;
    uint32_t mWindowStyle;
    int32_t mExitCode;
    BandedScreenPass mScreenPass;
    Log mLog;
    int32_t mFrameSleepMs;
    int32_t mUpdatesPerSecond;
    double mAccumulator;
    bool mEscapeQuits;
    float mScreenFadeValue;
    float mScreenFadeTarget;
    bool mScreenFading;
    float mScreenFadeSpeed;
    ShaderAsset* mFadeShader;
    double mStepSeconds;
    sf::Clock mFrameTimeClock;
    sf::Time mLastFrameTime;
    bool mLoadingScreenShown;
    int32_t mAspect;
    bool mAspectDirty;
    int32_t mArgc;
    char** mArgv;
    bool mGpuCheck;
    bool mRunning;
    bool mHasFocus;
    bool mBackgroundLoading;
    bool mShowCursor;
    bool mCursorShown;
    // F12 was pressed this frame: the finished frame is saved just before it is presented.
    bool mScreenshotDue = false;
    sf::Sprite* mCursorSprite;
    // Called once the start-up screens are registered. Empty in the game; test and benchmark
    // programs use it to open a chosen screen directly.
    std::function<void(Core&)> mStartupHook;
    // Frame pacing: frames are drawn at most this often (the display's refresh; 60 Hz when it
    // is unknown), on a schedule read from mPaceClock.
    float mRefreshRate = 60.f;
    // The renderer draws every pixel on the processor (Mesa's llvmpipe and kin): screens then
    // spend less on moving backdrops (see BackgroundArcade::Draw).
    bool mSoftwareRenderer = false;
    sf::Clock mPaceClock;
    sf::Time mNextFrameAt;

private:
    // The managers, declared in start-up order, so that they go in reverse by themselves. The
    // screen manager comes last: the screens unload while every other manager still exists.
    std::unique_ptr<ConfigManager> mConfigManager;
    std::unique_ptr<AssetManager> mAssetManager;
    std::unique_ptr<InputManager> mInputManager;
    std::unique_ptr<ParticleManager> mParticleManager;
    std::unique_ptr<MessageQueue> mMessages;
    std::unique_ptr<GameCore> mGameCore;
    std::unique_ptr<MusicPlayer> mMusicPlayer;
    std::unique_ptr<ScreenManager> mScreenManager;

    // The window icon, kept to give a re-created window the same icon.
    sf::Image mWindowIcon;

    void Init();
    void LoadSettings();
    // Tells the player (log, stderr and a message box) when the working folder takes no writes.
    void CheckFolderWritable();
    void HandleCommandLine();
    void CreateStartupScreens();
    void Loop();
    void Cleanup();
    void ReleaseManagers();
    void DrawFrame();
    // Sleeps what is left of this frame's share of the display's refresh (see Loop).
    void PaceFrame();
    // Sets mRefreshRate from the display (60 Hz when it reports none) and logs it.
    void UseDisplayRefreshRate();
    // The GL renderer string of a fresh context ("" when it cannot be read).
    static std::string RendererName();
    // The multisampling level asked for on this renderer; logs the choice.
    unsigned int ChooseAntialiasing(const std::string& renderer);
    // Centres a windowed game on the desktop (the library's own placement is off on wide screens).
    void PlaceWindow();

    // True when a screen may see events, messages and input: active, no background load
    // showing, and activated at least 50 ms ago.
    bool ScreenReady(const TScreen* screen) const;
    bool ScreenReady(const std::unique_ptr<TScreen>& screen) const { return ScreenReady(screen.get()); }
};

} // namespace KV
