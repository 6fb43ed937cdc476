/*
 * Builds the title menu's three pages, binds the option items to member fields and turns the
 * player's choices into screen changes, option writes or a quit. A choice that leaves the menu
 * sets mPendingAction and starts a fade; HandleMessage carries it out when the fade reports its
 * end, and HandleInput ignores input until then. Option edits stay in the fields until
 * ApplyOptions writes them to the configuration or CancelOptions reads the old ones back; the
 * music switch alone takes effect at once. LoadContent has to run first, because the other methods
 * use its sprites, sounds and pages without checking for null.
 */
#include "screens/MenuMain.h"

#include "Classes/AssetManager.h"
#include "Classes/ConfigManager.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/ScreenManager.h"
#include "Platform/Gamepad.h"
#include "Platform/Platform.h"

#include "Classes/MusicPlayer.h"
#include "Effects/SparseSprite.h"

#include <boost/filesystem.hpp>

#include <cmath>

namespace KV
{

namespace
{
const char* const kSavePath = "savegame.kvs";
const sf::Vector2f kMainPagePosition(620.f, 320.f);
const sf::Vector2f kOptionsPagePosition(140.f, 78.f);
const sf::Vector2f kControlsPagePosition(110.f, 70.f);
// The spaces leave room for the key or button icon.
const char* const kCancelHint = "Press       to cancel changes";
// Both are character indices into kCancelHint and must move with its wording: "Press" fills 0 to
// 4, the seven spaces 5 to 11, and "to" begins at 12.
const std::size_t kCancelGapFirst = 5; // the first space
const std::size_t kCancelGapEnd = 12;  // the "t" after the last space
} // namespace

// The index is also the position in the "videomode" item's list of texts and the input of
// VideoModeSize, so the three must keep the same order. A configured height of 900 gives 0 and is
// shown as 1024 x 768.
unsigned MenuMain::VideoModeIndexForHeight(int32_t height)
{
    switch (height)
    {
    case 720:
        return 1;
    case 800:
        return 2;
    default: // 768, and anything the options cannot show
        return 0;
    }
}

// Undoes VideoModeIndexForHeight for the three listed modes. An index past 2 falls back to 1024 x
// 768, so the caller gets a usable size for whatever index it passes.
sf::Vector2u MenuMain::VideoModeSize(unsigned index)
{
    switch (index)
    {
    case 1:
        return {1280, 720};
    case 2:
        return {1280, 800};
    default:
        return {1024, 768};
    }
}

void MenuMain::LoadContent()
{
    mCore->mLog << "MenuMain::LoadContent() Loading content..." << std::endl;
    mHasSave = false;

    // A save that exists and loads gives "Continue" and makes "New Game" ask first.
    boost::system::error_code ec;
    // The error_code overload does not throw on an unreadable path; any error is treated like a
    // missing file and leaves mHasSave false.
    const boost::filesystem::file_status status = boost::filesystem::status(kSavePath, ec);
    if (!ec && boost::filesystem::exists(status))
    {
        // Load() takes no path, so mPath is set before it. A file that exists but does not load
        // still counts as no save.
        mGameCore->mPath = kSavePath;
        mHasSave = mGameCore->Load();
    }
    if (mHasSave)
        mCore->mLog << "MenuMain::LoadContent() Loading old save..." << std::endl;
    else
        mCore->mLog << "MenuMain::LoadContent() Unable to load saved game..." << std::endl;

    mAssetManager->LoadMusic("music_s1", "data/music1.ogg");
    mAssetManager->LoadMusic("music_s2", "data/music2.ogg");
    mAssetManager->LoadMusic("music_s3", "data/music3.ogg");
    MusicStartPlaylist();

    mLogo = mAssetManager->LoadTexture("menulogo", "menulogo.png", true)->GetSprite(false);
    // SFML scales a sprite about its origin, so the pulsing in Draw spreads from this point
    // instead of pushing the logo right and down.
    mLogo->setOrigin(235.f, 100.f);
    mTovelLogo = mAssetManager->LoadTexture("tovellogo", "tovellogo.png", true)->GetSprite(false);
    // The logo's y position is the window's bottom edge, so an origin of 70 leaves the top 70
    // pixels of the picture standing above it. The 55 below does the same for the other logo.
    mTovelLogo->setOrigin(0.f, 70.f);
    mMarLogo = mAssetManager->LoadTexture("marlogo", "marlogo.png", true)->GetSprite(false);
    mMarLogo->setOrigin(0.f, 55.f);
    PlacePartnerLogos();
    mIcons["A"] = mAssetManager->LoadTexture("tex_button_a", "button_a.png", true)->GetSprite(true);
    mIcons["B"] = mAssetManager->LoadTexture("tex_button_b", "button_b.png", true)->GetSprite(true);
    mIcons["X"] = mAssetManager->LoadTexture("tex_button_x", "button_x.png", true)->GetSprite(true);
    mIcons["Y"] = mAssetManager->LoadTexture("tex_button_y", "button_y.png", true)->GetSprite(true);
    mIcons["ESC"] = mAssetManager->LoadTexture("tex_key_esc", "key_esc.png", true)->GetSprite(true);
    mSoundSelect = mAssetManager->LoadSound("sound_menu_sel", "data/menuSelected.wav");
    mSoundClick = mAssetManager->LoadSound("sound_menu_click", "data/menuClick.wav");
    FontAsset* font = mAssetManager->LoadFont("font_square", "data/square.ttf");
    mFont = font->mLoaded ? font->mAsset.get() : nullptr;
    if (mFont)
    {
        // The icon goes in the middle of the gap, measured in the font the hint is drawn in;
        // the hint itself is centred on the window's middle.
        const sf::Text hint(kCancelHint, *mFont, 36);
        // The text sits at 0,0 here, so character positions and bounds share one coordinate
        // system. With a gap centre of 140, a left bound of 2 and a width of 500, the offset is
        // 140 - 2 - 251 = -113: the icon goes 113 pixels left of the window's middle.
        const sf::FloatRect bounds = hint.getLocalBounds();
        const float gap =
            (hint.findCharacterPos(kCancelGapFirst).x + hint.findCharacterPos(kCancelGapEnd).x) * 0.5f;
        mCancelIconOffset = gap - bounds.left - (bounds.left + bounds.width) * 0.5f;
    }

    mMenu.SetOwner(this, mCore, &mCore->mWindow);
    // The player waits for this menu (at start-up above all): it answers while it fades in.
    mMenu.mInputWhileFadingIn = true;
    // "Continue" adds a line at the top, so the page starts higher to make room: 320 - 60 = 260 in
    // layout units, close to the 65 of one line. The other entries thus stay about where they are
    // without a save.
    mYShift = mHasSave ? 60.f : 0.f;
    // One layout object serves the three pages in turn. A field that is not set again, such as the
    // font or the value column, carries over to the next page.
    MenuPageLayout layout;
    layout.valueColumn = 400.f;
    layout.lineSpacing = 65.f;
    layout.font = mFont;
    layout.characterSize = 45;
    const sf::Vector2f mainAt = LayoutToWindow({kMainPagePosition.x, kMainPagePosition.y - mYShift});
    layout.x = mainAt.x;
    layout.y = mainAt.y;
    mMenu.AddPage("menu_main");
    mMenu.SetLayout(layout);
    mMenu.AddMenuItem(std::make_unique<MenuItem>("newgame", "New Game"));
    mMenu.AddMenuItem(
        std::make_unique<MenuItem>(MenuItemKind::PageLink, "options", "Options", "menu_options"));
    mMenu.AddMenuItem(
        std::make_unique<MenuItem>(MenuItemKind::ScreenLink, "credits", "Credits", "menu_credits"));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("quit", "Quit"));
    if (mHasSave)
        mMenu.AddMenuItemFirst(std::make_unique<MenuItem>("continue", "Continue"));

    // The option items below receive the addresses of these fields, so the fields are filled first
    // and the menu then edits them in place.
    LoadOptionValues();
    // The last confirmed state of the music switch, which CancelOptions goes back to.
    mMusicEnabledApplied = mMusicEnabled;

    const sf::Vector2f optionsAt = LayoutToWindow(kOptionsPagePosition);
    layout.x = optionsAt.x;
    layout.y = optionsAt.y;
    layout.lineSpacing = 51.f;
    mMenu.AddPage("menu_options");
    mMenu.SetLayout(layout);
    mMenu.AddMenuItem(
        std::make_unique<MenuItem>(MenuItemKind::PageLink, "apply_options", "< Apply Changes", "menu_main"));
    // The list position is written to mVideoModeIndex, so a new mode needs a matching case in both
    // video mode functions.
    mMenu.AddMenuItem(std::make_unique<MenuItem>(
        "videomode", "Video Mode",
        std::vector<std::string>{"1024 x 768 (4:3)", "1280 x 720 (16:9)", "1280 x 800 (16:10)"},
        &mVideoModeIndex));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("fullscreen", "Fullscreen", &mFullscreen));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("soundtoggle", "Sound", &mSoundEnabled));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("soundvol", "Sound Volume", &mSoundVolume));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("musictoggle", "Music", &mMusicEnabled));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("musicvol", "Music Volume", &mMusicVolume));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("vibration", "Vibration", &mVibration));
    mMenu.AddMenuItem(std::make_unique<MenuItem>("reducemotion", "Reduce Motion", &mReduceMotion));
    mMenu.AddMenuItem(
        std::make_unique<MenuItem>(MenuItemKind::PageLink, "controls", "Controls >", ControlsPage::kPage));

    // The Controls page: smaller lines, so that eight actions, the way back and the reset fit.
    const sf::Vector2f controlsAt = LayoutToWindow(kControlsPagePosition);
    layout.x = controlsAt.x;
    layout.y = controlsAt.y;
    layout.lineSpacing = 46.f;
    layout.characterSize = 34;
    mMenu.AddPage(ControlsPage::kPage);
    mMenu.SetLayout(layout);
    mControls.Init(mCore, mGameCore, mInputManager, mFont);
    mControls.AddItems(mMenu);
    // The calls above ended on the Controls page; the menu has to open on the main one.
    mMenu.SetPage("menu_main");

    // From here on Escape belongs to the menus.
    mCore->mEscapeQuits = false;
    mVersionText = "Ver " + std::to_string(1) + "." + std::to_string(0) + "." + std::to_string(616);
    mCore->mLog << "MenuMain::LoadContent() Content loaded" << std::endl;
}

void MenuMain::LoadOptionValues()
{
    const ConfigManager& config = *mConfigManager;
    mVideoModeIndex = VideoModeIndexForHeight(config.GetInt("screenheight"));
    mSoundEnabled = config.GetBool("soundenabled");
    mMusicEnabled = config.GetBool("musicenabled");
    mVibration = config.GetBool("vibration");
    mReduceMotion = config.GetBool("reducemotion");
    mFullscreen = config.GetBool("fullscreen");
    // Stored volumes outside 0..100 would put the slider's knob off its bar.
    mSoundVolume = std::min(1.f, std::max(0.f, config.GetInt("soundvolume") / 100.f));
    // Volumes are stored as whole percentages and edited as 0 to 1: a stored 50 becomes 0.5 and a
    // stored 130 is held at 1.
    mMusicVolume = std::min(1.f, std::max(0.f, config.GetInt("musicvolume") / 100.f));
}

void MenuMain::UnloadContent()
{
    mCore->mLog << "MenuMain::UnloadContent() Unloading content" << std::endl;
}

void MenuMain::OnActivate()
{
    BeginFadeIn();
    mMenu.FadeIn(1.f);
    mScreenManager->ActivateScreen("bg_blue", false);
    mPointer.Reset(Pointer());
    // The window is raised on the first activation alone; coming back from another screen leaves
    // the window order as it is.
    if (!mWindowActivated)
    {
        Platform::BringWindowToFront(mCore->mWindow);
        mWindowActivated = true;
    }
    // A request left over from an earlier visit would make the next Update start a new game and
    // reset the progress.
    mNewGameRequested = false;
    mReadyLogged = false;
}

void MenuMain::OnDeactivate()
{
    mNewGameRequested = false;
}

sf::Vector2i MenuMain::Pointer() const
{
    return sf::Mouse::getPosition(mCore->mWindow);
}

void MenuMain::PlacePartnerLogos()
{
    const float height = static_cast<float>(mCore->mWindow.getSize().y);
    mTovelLogo->setPosition(20.f, height);
    mMarLogo->setPosition(81.f, height);
}

// Makes each page current in turn, reads its layout, changes just the position and writes it back,
// so line spacing, font and text size survive. The margins pass through LayoutToWindow again
// because its result depends on the window.
void MenuMain::PlaceMenuPages()
{
    // Every page follows the new window size; the main page keeps the lift it got for the
    // extra "Continue" line, so it does not jump down after a video mode change.
    mMenu.SetPage(ControlsPage::kPage);
    MenuPageLayout layout = mMenu.PageLayout();
    const sf::Vector2f controlsAt = LayoutToWindow(kControlsPagePosition);
    layout.x = controlsAt.x;
    layout.y = controlsAt.y;
    mMenu.SetLayout(layout);

    mMenu.SetPage("menu_options");
    layout = mMenu.PageLayout();
    const sf::Vector2f optionsAt = LayoutToWindow(kOptionsPagePosition);
    layout.x = optionsAt.x;
    layout.y = optionsAt.y;
    mMenu.SetLayout(layout);

    // The main page comes last on purpose: it stays current afterwards, and UpdateLayout reads its
    // position for the log.
    mMenu.SetPage("menu_main");
    layout = mMenu.PageLayout();
    const sf::Vector2f mainAt = LayoutToWindow({kMainPagePosition.x, kMainPagePosition.y - mYShift});
    layout.x = mainAt.x;
    layout.y = mainAt.y;
    mMenu.SetLayout(layout);
}

void MenuMain::UpdateLayout()
{
    PlaceMenuPages();
    PlacePartnerLogos();
    // Pointer positions taken before the window changed no longer match the moved items, so both
    // trackers start afresh.
    mMenu.ResetPointer();
    mPointer.Reset(Pointer());
    const MenuPageLayout& main = mMenu.PageLayout();
    const sf::Vector2f options = LayoutToWindow(kOptionsPagePosition);
    mCore->mLog << "MenuMain::UpdateLayout() Main page at " << main.x << "," << main.y << ", options page at "
                << options.x << "," << options.y << std::endl;
}

void MenuMain::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->mWindow.close();
}

void MenuMain::HandleInput()
{
    // While the screen fades out, or while it is on its way to the level selection or out of
    // the game, a second choice would only undo the first half-way. While the screen and the
    // menu fade in, the player may already choose: the way out starts from where the fade-in is.
    const bool fadingOut = mCore->mScreenFading && mCore->mScreenFadeTarget < mCore->mScreenFadeValue;
    // A fade leads out when its target lies below its present value: at 0.4 on the way to 0 input
    // is dropped, at 0.4 on the way to 1 it is accepted. The pending action covers the time around
    // the fade itself.
    if (fadingOut || mPendingAction != PendingNone)
        return;
    if (!mReadyLogged && mMenu.TakesInput())
    {
        // Players (and the end-to-end tests) can act from here on.
        mCore->mLog << "MenuMain::HandleInput() Menu ready" << std::endl;
        mReadyLogged = true;
    }
    // While the Controls page waits for a new key, every key is a candidate: none navigates.
    if (mMenu.GetPageName() == ControlsPage::kPage && mControls.HandleInput(mMenu))
        return;

    // The chain handles at most one activated item per call. Page links change the page through
    // the menu itself, which is why their branch further down only plays a sound.
    if (mMenu.WasActivated("continue"))
    {
        mSoundSelect->Play(100.f, 1.f);
        // Two fades run together, the menu's and the screen's. Whichever reports its end first
        // makes the change of screen and clears mPendingAction, so the second report finds nothing
        // to do.
        mMenu.FadeOut(1.f);
        BeginFadeOut();
        mPendingAction = PendingLevelSelect;
    }
    else if (mMenu.WasActivated("newgame"))
    {
        mSoundSelect->Play(100.f, 1.f);
        // With a save the confirmation screen answers through mNewGameRequested, which Update
        // picks up. Without one the game starts here, and false keeps the sound just played from
        // sounding twice.
        if (mHasSave)
            mScreenManager->ActivateScreen("menu_confirm", true);
        else
            StartNewGame(false);
    }
    else if (mMenu.WasActivated("options") || mMenu.WasActivated("controls") ||
             mMenu.WasActivated("controls_back"))
        mSoundSelect->Play(100.f, 1.f);
    else if (mMenu.WasActivated("quit"))
    {
        mSoundSelect->Play(100.f, 1.f);
        StartQuit();
    }
    else if (mMenu.WasActivated("apply_options"))
        ApplyOptions();
    else if (mMenu.WasActivated("musictoggle"))
    {
        // Heard at once; the file is written only by Apply.
        mConfigManager->SetInt("musicenabled", mMusicEnabled ? 1 : 0);
        // Switching off merely pauses while the page is open; ApplyOptions and CancelOptions stop
        // the track if the switch ends up off.
        if (mMusicEnabled)
            MusicPlay();
        else
            MusicPause();
    }

    InputManager& input = *mInputManager;
    if (input.KeyPressed(sf::Keyboard::Escape) || input.PadButtonPressed(Gamepad::kBack) ||
        input.PadButtonPressed(Gamepad::kB))
    {
        // The way back depends on the page: options are cancelled, Controls returns to the options
        // with their unsaved edits intact, and the main page quits.
        if (mMenu.GetPageName() == "menu_options")
            CancelOptions();
        else if (mMenu.GetPageName() == ControlsPage::kPage)
        {
            // Bindings are written as they change: leaving the page only goes back.
            mMenu.SetPage("menu_options");
            mSoundClick->Play(100.f, 1.f);
        }
        else
            StartQuit();
    }
    if (input.KeyPressed(sf::Keyboard::Up) || input.PadAxisPressed(InputManager::kLeftStickUp) ||
        input.PadButtonPressed(Gamepad::kDpadUp))
    {
        mMenu.SelectPrevious();
        // Update copies this flag to mShowCursor, so moving by keys or pad hides the cursor.
        mGameCore->mMouseInUse = false;
    }
    if (input.KeyPressed(sf::Keyboard::Down) || input.PadAxisPressed(InputManager::kLeftStickDown) ||
        input.PadButtonPressed(Gamepad::kDpadDown))
    {
        mMenu.SelectNext();
        mGameCore->mMouseInUse = false;
    }
}

// Only begins the exit: the pending action shuts out further input, and HandleMessage calls Quit
// when the screen is black.
void MenuMain::StartQuit()
{
    mPendingAction = PendingQuit;
    // From the brightness reached, should the start-up fade from black still run.
    mCore->StartScreenFade(mCore->mScreenFadeValue, 0.f, 3.f);
}

// playSound is true for a request confirmed on the other screen and false from HandleInput, which
// has already played the sound.
void MenuMain::StartNewGame(bool playSound)
{
    if (playSound)
        mSoundSelect->Play(100.f, 1.f);
    mMenu.FadeOut(1.f);
    BeginFadeOut();
    // Progress is cleared before Save, so the file starts out with the fresh state and replaces
    // the old save.
    mGameCore->ResetProgress();
    mGameCore->mSaveData->name = "savegame";
    // LoadContent sets this path only when it finds a file, so a first game needs it here. If
    // writing fails the game still starts; the failure is just logged.
    mGameCore->mPath = kSavePath;
    if (!mGameCore->Save())
        mCore->mLog << "MenuMain::StartNewGame() Unable to write the save game " << kSavePath << std::endl;
    mPendingAction = PendingLevelSelect;
    // Left set, the request would start yet another new game on the next Update.
    mNewGameRequested = false;
}

void MenuMain::ApplyOptions()
{
    ConfigManager& config = *mConfigManager;
    const sf::Vector2u size = VideoModeSize(mVideoModeIndex);
    // The height alone tells the three modes apart, while the width of 1280 is shared by two. An
    // unchanged mode skips the window change altogether.
    if (config.GetInt("screenheight") != static_cast<int32_t>(size.y) ||
        config.GetBool("fullscreen") != mFullscreen)
    {
        mCore->mLog << "MenuMain::ApplyOptions() Changing video mode to " << size.x << "x" << size.y
                    << (mFullscreen ? " fullscreen" : " windowed") << std::endl;
        mCore->ChangeVideoMode(sf::VideoMode(size.x, size.y, 32), mFullscreen);
        config.SetInt("screenwidth", static_cast<int32_t>(size.x));
        config.SetInt("screenheight", static_cast<int32_t>(size.y));
        config.SetInt("fullscreen", mFullscreen ? 1 : 0);
    }
    // Adding a half before cutting off rounds to the nearest percent: 0.736 gives 73.6 + 0.5 =
    // 74.1 and is stored as 74, where cutting alone would store 73.
    config.SetInt("soundvolume", static_cast<int32_t>(std::trunc(mSoundVolume * 100.f + 0.5f)));
    config.SetInt("soundenabled", mSoundEnabled ? 1 : 0);
    config.SetInt("musicvolume", static_cast<int32_t>(std::trunc(mMusicVolume * 100.f + 0.5f)));
    config.SetInt("musicenabled", mMusicEnabled ? 1 : 0);
    // From now on a cancel returns to this state.
    mMusicEnabledApplied = mMusicEnabled;
    if (!mMusicEnabled)
        MusicStop();
    config.SetInt("vibration", mVibration ? 1 : 0);
    config.SetInt("reducemotion", mReduceMotion ? 1 : 0);
    // SetInt changes the values in memory, so the file is written after the last of them.
    config.SaveConfig();
    mCore->mLog << "MenuMain::ApplyOptions() Options applied" << std::endl;
}

void MenuMain::CancelOptions()
{
    mCore->mLog << "MenuMain::CancelOptions() Options restored" << std::endl;
    mMenu.SetPage("menu_main");
    LoadOptionValues();
    // LoadOptionValues has just read "musicenabled", but the switch writes that entry the moment
    // it is toggled. The confirmed value therefore replaces it here and goes back into the
    // configuration.
    mMusicEnabled = mMusicEnabledApplied;
    mConfigManager->SetInt("musicenabled", mMusicEnabled ? 1 : 0);
    // A track that is still playing is left alone; one paused by the switch is started again.
    if (mMusicEnabled && !MusicPlaying())
        MusicPlay();
    else if (!mMusicEnabled)
        MusicStop();
}

void MenuMain::GoToLevelSelect()
{
    mScreenManager->DeactivateScreen(this);
    mScreenManager->ActivateScreen("menu_levelselect", true);
}

void MenuMain::HandleMessage(int32_t message)
{
    switch (message)
    {
    case MenuSelectionMoved:
        mSoundClick->Play(100.f, 1.f);
        break;
    case MenuFadeOutDone:
        // The menu's fade matters only on the way to the level selection; a quit waits for the
        // black screen instead.
        if (mPendingAction != PendingLevelSelect)
            break;
        // Cleared before the change of screen, so that a later CoreFadeBlack does not activate the
        // level selection a second time.
        mPendingAction = PendingNone;
        GoToLevelSelect();
        // The save exists now: offer it next time the player comes back here.
        if (!mHasSave)
        {
            mMenu.AddMenuItemFirst(std::make_unique<MenuItem>("continue", "Continue"));
            mHasSave = true;
        }
        break;
    case CoreFadeBlack:
        if (mPendingAction == PendingLevelSelect)
        {
            mPendingAction = PendingNone;
            GoToLevelSelect();
        }
        else if (mPendingAction == PendingQuit)
            mCore->Quit(0);
        break;
    default:
        break;
    }
}

void MenuMain::Update()
{
    mPointer.Step(Pointer(), mGameCore->mMouseInUse);
    if (mNewGameRequested)
        StartNewGame(true);
    mCore->mShowCursor = mGameCore->mMouseInUse;
    // Runs even while the menu takes no input, since the fade has to advance for that state to
    // end.
    mMenu.UpdateFade();
    mControls.Step(mCore->mStepSeconds);
    // While a new key is awaited the menu must not act on Return, A or the arrows itself.
    if (mMenu.TakesInput() && !mControls.Capturing())
        mMenu.Update();
    // Applied at each update, so the music follows the slider before Apply, and a cancelled volume
    // is undone by the next update.
    MusicPreviewVolume();
}

void MenuMain::Draw(sf::RenderWindow& window)
{
    const float t = mTime;
    const float f = mFadeAlpha;
    const sf::Vector2u size = window.getSize();
    const float width = static_cast<float>(size.x);
    const float height = static_cast<float>(size.y);

    const sf::Vector2f base =
        mCore->GetAspect() == Aspect4x3 ? sf::Vector2f(360.f, 200.f) : sf::Vector2f(300.f, 160.f);
    // The sine bobs the logo by 5 layout units either way, and the fade slides it in from above:
    // at f = 0.5 it still hangs 165 units too high, at 1 it has arrived.
    mLogo->setPosition(LayoutToWindow({base.x, std::sin(t / 2.5f - 2.f) * 5.f + base.y - (1.f - f) * 330.f}));
    // The terms in brackets run from 0 to 1, so the width swells by up to 2.5 percent and the
    // height by up to 5. Their different speeds keep the two from moving in step.
    mLogo->setScale((std::cos(t) * 0.5f + 0.5f) / 40.f + 1.f,
                    (std::sin(1.3f * t) * 0.5f + 0.5f) / 20.f + 1.f);

    mMenu.Draw();

    // The logo belongs to the main page and the Controls page draws its own extras; the last
    // branch is left for the options page and its cancel hint.
    if (mMenu.GetPageName() == "menu_main")
        SparseSprite::DrawWhole(window, *mLogo);
    else if (mMenu.GetPageName() == ControlsPage::kPage)
        mControls.Draw(window, mMenu, mInputManager->mPadActive, f);
    else if (mFont)
    {
        const float y = LayoutToWindow({0.f, 628.f}).y;
        TextParams hint;
        hint.color = sf::Color(238, 196, 0, 255);
        hint.shadowColor = sf::Color(0, 0, 0, 160);
        hint.shadowOffset = 3.f;
        hint.size = 36;
        hint.x = width * 0.5f;
        hint.y = y;
        hint.originX = 0.5f;
        hint.originY = 0.5f;
        DrawShadowText(*mFont, kCancelHint, hint);
        // The icon follows the device in use and shows a button that HandleInput accepts for
        // cancelling.
        sf::Sprite* icon = mIcons[mInputManager->mPadActive ? "B" : "ESC"];
        icon->setPosition(width * 0.5f + mCancelIconOffset, y - 3.f);
        SparseSprite::DrawWhole(window, *icon);
    }

    // At f = 0 the logos stand 150 pixels lower, more than the 70 and 55 that show at rest, so
    // they start wholly below the window and rise into it.
    mTovelLogo->setPosition(20.f, height + (1.f - f) * 150.f);
    mMarLogo->setPosition(81.f, height + (1.f - f) * 150.f);
    SparseSprite::DrawWhole(window, *mTovelLogo);
    SparseSprite::DrawWhole(window, *mMarLogo);

    if (mFont)
    {
        TextParams version;
        version.color = sf::Color::White;
        version.shadowColor = sf::Color(0, 0, 0, 200);
        version.shadowOffset = 3.f;
        version.size = 14;
        version.x = width - 15.f;
        version.y = height - 15.f;
        version.originX = 1.f;
        version.originY = 1.f;
        DrawShadowText(*mFont, mVersionText, version);
    }
}

// The entries are the keys given to LoadMusic and must match them. Each call appends, so a second
// one would list the tracks twice.
void MenuMain::MusicStartPlaylist()
{
    mMusicPlayer->mShuffle = true;
    mMusicPlayer->mPlaylist.push_back("music_s1");
    mMusicPlayer->mPlaylist.push_back("music_s2");
    mMusicPlayer->mPlaylist.push_back("music_s3");
    mMusicPlayer->PlayCurrent();
}

void MenuMain::MusicPlay()
{
    mMusicPlayer->PlayCurrent();
}

void MenuMain::MusicPause()
{
    mMusicPlayer->PauseCurrent();
}

void MenuMain::MusicStop()
{
    mMusicPlayer->StopCurrent();
}

// Paused and stopped both give false, so CancelOptions resumes the music from either.
bool MenuMain::MusicPlaying() const
{
    return mMusicPlayer->CurrentStatus() == sf::SoundSource::Playing;
}

void MenuMain::MusicPreviewVolume()
{
    const auto& playlist = mMusicPlayer->mPlaylist;
    // An empty playlist or an index outside it has no track to adjust; this test also makes the
    // cast to an unsigned index below valid.
    if (mMusicPlayer->mCurrent < 0 || mMusicPlayer->mCurrent >= static_cast<int32_t>(playlist.size()))
        return;
    MusicAsset* track = mAssetManager->GetMusic(playlist[static_cast<std::size_t>(mMusicPlayer->mCurrent)]);
    // SFML counts volume from 0 to 100, hence the scaling of the slider's 0 to 1.
    if (track && track->mLoaded)
        track->mAsset->setVolume(mMusicVolume * 100.f + 0.5f);
}

} // namespace KV
