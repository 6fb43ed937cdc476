// The main loop of Core: frames, events, messages, fixed updates, the screen-wide fade and
// screenshots. Kept apart from the start-up and shut-down code in Core.cpp.
#include "Classes/Core.h"

#include "Assets/ShaderAsset.h"
#include "Classes/InputManager.h"
#include "Classes/MusicPlayer.h"
#include "Classes/ParticleManager.h"
#include "Classes/ScreenManager.h"
#include "Effects/GlCalls.h"
#include "Effects/LinearPath.h"
#include "Effects/RendererBatches.h"
#include "Interfaces/TScreen.h"
#include "Platform/Platform.h"
#include "screens/BackgroundArcade.h"
#include "screens/BackgroundBlue.h"
#include "screens/GameMain.h"
#include "screens/GameOver.h"
#include "screens/GamePauseMenu.h"
#include "screens/GameTutorial.h"
#include "screens/MenuConfirm.h"
#include "screens/MenuCredits.h"
#include "screens/MenuLevelSelect.h"
#include "screens/MenuMain.h"
#include "screens/PreloadAssets.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace KV
{

namespace
{
constexpr int kMaxEventsPerFrame = 15;
// A screen sees events, messages and input only this long after its activation, so that the
// key press which opened it does not also act on it.
constexpr sf::Int32 kActivationDelayMs = 50;
// Longest frame the game catches up on: a stall of any length advances play by this much.
constexpr double kMaxFrameSeconds = 0.25;
} // namespace

void Core::CreateStartupScreens()
{
    mLog << "Core::CreateStartupScreens() Adding startup screens..." << std::endl;
    // Registration order is drawing order: backgrounds first, overlays last.
    // Screens that need one another are handed the other's interface here, once: the overlays
    // and the arcade backdrop reach the gameplay screen through TGamePlay, the screens that end
    // a level reach the level selection through TStageSelect, the confirmation its caller.
    auto backdrop = std::make_unique<BackgroundArcade>();
    auto menu = std::make_unique<MenuMain>();
    auto levels = std::make_unique<MenuLevelSelect>();
    auto confirm = std::make_unique<MenuConfirm>();
    auto game = std::make_unique<GameMain>();
    auto gameOver = std::make_unique<GameOver>();
    auto pauseMenu = std::make_unique<GamePauseMenu>();
    auto tutorial = std::make_unique<GameTutorial>();
    backdrop->mGame = game.get();
    confirm->mOnYes = [target = menu.get()] { target->mNewGameRequested = true; };
    game->mStageSelect = levels.get();
    gameOver->mGame = game.get();
    gameOver->mStageSelect = levels.get();
    pauseMenu->mGame = game.get();
    pauseMenu->mStageSelect = levels.get();
    tutorial->mGame = game.get();
    mScreenManager->RegisterScreen(std::make_unique<PreloadAssets>(), "preload_assets", true, true);
    mScreenManager->RegisterScreen(std::move(backdrop), "bg_arcade", false, false);
    mScreenManager->RegisterScreen(std::make_unique<BackgroundBlue>(), "bg_blue", false, false);
    mScreenManager->RegisterScreen(std::move(menu), "menu_main", false, false);
    mScreenManager->RegisterScreen(std::make_unique<MenuCredits>(), "menu_credits", false, false);
    mScreenManager->RegisterScreen(std::move(levels), "menu_levelselect", false, false);
    mScreenManager->RegisterScreen(std::move(confirm), "menu_confirm", false, false);
    mScreenManager->RegisterScreen(std::move(game), "game_main", false, false);
    mScreenManager->RegisterScreen(std::move(gameOver), "game_over", false, false);
    mScreenManager->RegisterScreen(std::move(pauseMenu), "game_pausemenu", false, false);
    mScreenManager->RegisterScreen(std::move(tutorial), "game_tutorial", false, false);
    if (mStartupHook)
        mStartupHook(*this);
}

bool Core::ScreenReady(const TScreen* screen) const
{
    return screen->mActive && !mLoadingScreenShown &&
           screen->mActivationClock.getElapsedTime().asMilliseconds() >= kActivationDelayMs;
}

void Core::Loop()
{
    mLog << "Core::Loop() Entering main loop" << std::endl;
    mStepSeconds = 1.0 / mUpdatesPerSecond;
    mAccumulator = 0.0;
    // A fade started before the loop is dropped: the frame shows where it was heading, not a
    // darkening frozen half-way (or at black) for good.
    if (mScreenFading)
        mScreenFadeValue = mScreenFadeTarget;
    mScreenFading = false;
    sf::sleep(sf::milliseconds(500));

    while (mRunning)
    {
        if (!mWindow.isOpen())
            break;
        mLastFrameTime = mFrameTimeClock.restart();
        if (mInputManager)
            mInputManager->NewFrame();
        ProcessEvents();
        DeliverMessages();
        if (mHasFocus && mScreenManager)
            for (auto& entry : mScreenManager->mScreens)
                if (entry.second->mFocused && ScreenReady(entry.second))
                    entry.second->HandleInput();
        if (mMusicPlayer)
            mMusicPlayer->Update();
        RunFixedUpdates(mLastFrameTime.asSeconds());
        // One screenshot per press: the query consumes the press, key repeat does not re-arm it.
        // The frame is read back before it is presented: after the buffer swap its content is
        // undefined (Mesa hands back a black buffer without multisampling).
        mScreenshotDue = mInputManager && mInputManager->KeyPressed(sf::Keyboard::F12);
        DrawFrame();
        PaceFrame();
    }
    mLog << "Core::Loop() Exiting main loop" << std::endl;
}

void Core::PaceFrame()
{
    // No sleep at all asked for: frames as fast as they come (the frame-time runs).
    if (mFrameSleepMs < 1)
        return;
    // Vertical sync does not hold every loop back (a virtual display, a software renderer,
    // drivers that ignore it), and a frame drawn faster than the display refreshes is never
    // seen. Each frame owns one slot of the refresh period; what the frame left of its slot is
    // slept. Where vertical sync already waited for the display the slot is used up and
    // nothing is slept. A late frame starts the schedule afresh instead of rushing the next.
    const sf::Time period = sf::seconds(1.f / std::max(mRefreshRate, 1.f));
    const sf::Time now = mPaceClock.getElapsedTime();
    mNextFrameAt += period;
    if (mNextFrameAt <= now)
    {
        mNextFrameAt = now;
        return;
    }
    sf::sleep(mNextFrameAt - now);
}

void Core::ProcessEvents()
{
    sf::Event event;
    for (int handled = 0; handled < kMaxEventsPerFrame && mWindow.pollEvent(event); ++handled)
    {
        if (event.type == sf::Event::LostFocus)
            mHasFocus = false;
        else if (event.type == sf::Event::GainedFocus)
            mHasFocus = true;
        else if (event.type == sf::Event::KeyPressed && mHasFocus && mEscapeQuits &&
                 event.key.code == sf::Keyboard::Escape)
            Quit(0); // the frame still completes
        if (mHasFocus && mInputManager)
            mInputManager->HandleEvent(event);
        if (mScreenManager)
            for (auto& entry : mScreenManager->mScreens)
                if (entry.second->mFocused && ScreenReady(entry.second))
                    entry.second->HandleEvent(event);
    }

    // The desktop's word on focus overrides what the events said.
    mHasFocus = Platform::WindowHasFocus(mWindow);
    if (mHasFocus && mCursorShown)
    {
        mWindow.setMouseCursorVisible(false);
        mCursorShown = false;
    }
    else if (!mHasFocus && !mCursorShown)
    {
        mWindow.setMouseCursorVisible(true);
        mCursorShown = true;
    }
    if (mHasFocus && mInputManager)
        mInputManager->Update();
}

void Core::DeliverMessages()
{
    if (!mMessages || !mScreenManager)
        return;
    // Codes appended while delivering are delivered in this same frame.
    while (!mMessages->empty())
    {
        const int32_t code = mMessages->front();
        mMessages->erase(mMessages->begin());
        for (auto& entry : mScreenManager->mScreens)
            if (ScreenReady(entry.second))
                entry.second->HandleMessage(code);
    }
}

int Core::RunFixedUpdates(double frameSeconds)
{
    double t = frameSeconds;
    const double shortest = mFrameSleepMs / 1100.0;
    if (t > kMaxFrameSeconds)
        t = kMaxFrameSeconds;
    else if (t < shortest)
        t = shortest;
    mAccumulator += t;

    int updates = 0;
    while (mStepSeconds <= mAccumulator)
    {
        if (mParticleManager && mParticleManager->HasSystems())
            mParticleManager->Update();
        if (mScreenManager)
            for (auto& entry : mScreenManager->mScreens)
            {
                TScreen* screen = entry.second.get();
                if (!screen->mActive)
                    continue;
                screen->mTime += 5.f * static_cast<float>(mStepSeconds);
                if (mLoadingScreenShown || screen->mLoading)
                    continue;
                if (screen->mFading)
                    screen->UpdateFade();
                screen->Update();
            }
        if (mScreenFading)
            UpdateScreenFade();
        mAccumulator -= mStepSeconds;
        ++updates;
    }
    return updates;
}

void Core::StartScreenFade(float from, float to, float speed)
{
    mScreenFadeValue = from;
    mScreenFadeTarget = to;
    mScreenFadeSpeed = speed;
    mScreenFading = true;
}

void Core::UpdateScreenFade()
{
    const float delta = (mScreenFadeTarget - mScreenFadeValue) / 70.f * mScreenFadeSpeed;
    float step;
    if (delta >= 0.f)
        step = delta > 0.01f ? delta : 0.01f;
    else
        step = delta < -0.01f ? delta : -0.01f;
    mScreenFadeValue = std::min(1.f, std::max(0.f, mScreenFadeValue + step));
    if (std::fabs(mScreenFadeTarget - mScreenFadeValue) < 0.001f)
    {
        mScreenFadeValue = mScreenFadeTarget;
        mScreenFading = false;
        if (mMessages)
            mMessages->push_back(mScreenFadeTarget == 0.f ? CoreFadeBlack : CoreFadeDone);
    }
    if (mFadeShader && mFadeShader->mAsset)
        mFadeShader->mAsset->setUniform("phase", mScreenFadeValue);
}

void Core::DrawFrame()
{
    // Under a software renderer a backdrop that covers the window spares the frame its clear.
    TScreen* first = nullptr;
    if (mScreenManager && mSoftwareRenderer)
        for (auto& entry : mScreenManager->mScreens)
        {
            TScreen* screen = entry.second.get();
            if (mLoadingScreenShown ? screen->mLoading : screen->mActive)
            {
                first = screen;
                break;
            }
        }
    if (!first || mLoadingScreenShown || !first->CoversWindow())
        mWindow.clear(sf::Color(0, 0, 0, 255));
    if (mScreenManager)
        for (auto& entry : mScreenManager->mScreens)
        {
            TScreen* screen = entry.second.get();
            if (mLoadingScreenShown)
            {
                if (screen->mLoading)
                    screen->DrawLoadingScreen();
            }
            else if (screen->mActive)
                screen->Draw(mWindow);
        }
    // A full-window pass costs several milliseconds: only while the frame is darkened.
    if (mScreenFadeValue < 1.f && mFadeShader && mFadeShader->mLoaded)
        DarkenWindow(mWindow, mScreenFadeValue);
    // The cursor comes after the fade, so it is never darkened.
    if (mShowCursor && mHasFocus && mCursorSprite)
    {
        const sf::Vector2i mouse = sf::Mouse::getPosition(mWindow);
        mCursorSprite->setPosition(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
        LinearPath::DrawSprite(mWindow, *mCursorSprite);
    }
    if (mScreenshotDue)
    {
        mScreenshotDue = false;
        TakeScreenshot();
    }
    mWindow.display();
}

void Core::NudgeRendererToFree()
{
    // A deleted picture stays in memory for as long as one of the renderer's idle batches holds
    // it (see RecycleRendererBatches): at a screen switch that meant holding both screens'
    // pictures, 25-45 MB more. It costs the wait for the frame still being drawn and a few
    // milliseconds more, once, while the window is black.
    if (!mSoftwareRenderer)
        return;
    if (!RecycleRendererBatches())
        mLog << "Core::NudgeRendererToFree() The renderer's batches could not be made to let go" << std::endl;
    mWindow.setActive(true);
}

sf::Uint8 Core::VeilAlpha(float brightness)
{
    // Black at alpha a scales what lies below by 1 - a/255: the fade shader's colour times
    // phase, within one level of 255.
    const float b = std::min(1.f, std::max(0.f, brightness));
    return static_cast<sf::Uint8>(std::lround((1.f - b) * 255.f));
}

void Core::DarkenWindow(sf::RenderTarget& target, float brightness)
{
    const sf::Uint8 alpha = VeilAlpha(brightness);
    if (alpha == 0)
        return;
    const sf::View& view = target.getView();
    // Fully black hides everything: drawn unblended, it lets the renderer skip what lies below.
    LinearPath::FillRect(target, sf::FloatRect(view.getCenter() - view.getSize() / 2.f, view.getSize()),
                         sf::Color(0, 0, 0, alpha),
                         sf::RenderStates(alpha == 255 ? sf::BlendNone : sf::BlendAlpha));
}

int Core::NextScreenshotNumber(const std::vector<std::string>& fileNames)
{
    int largest = 0;
    for (const std::string& name : fileNames)
    {
        // Only "screenshot" + digits + ".png" counts; anything else in the folder is skipped.
        if (name.size() < 15 || name.compare(0, 10, "screenshot") != 0 ||
            name.compare(name.size() - 4, 4, ".png") != 0)
            continue;
        const std::string middle = name.substr(10, name.size() - 14);
        if (middle.size() > 9 ||
            !std::all_of(middle.begin(), middle.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        largest = std::max(largest, std::atoi(middle.c_str()));
    }
    return largest + 1;
}

void Core::TakeScreenshot()
{
    namespace fs = boost::filesystem;
    const fs::path dir("screenshots/");
    std::vector<std::string> names;
    try
    {
        if (!fs::exists(dir) && !fs::create_directory(dir))
            return;
        for (fs::directory_iterator it(dir), end; it != end; ++it)
            if (!fs::is_directory(it->status()))
                names.push_back(it->path().filename().string());
    }
    catch (const fs::filesystem_error& e)
    {
        mLog << "Catched a boost::filesystem exception: " << e.what() << std::endl;
    }
    const int number = NextScreenshotNumber(names);
    sf::Texture capture;
    if (!capture.create(mWindow.getSize().x, mWindow.getSize().y))
        return;
    capture.update(mWindow);
    capture.copyToImage().saveToFile("screenshots/screenshot" + std::to_string(number) + ".png");
}

} // namespace KV
