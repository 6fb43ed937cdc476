/*
 * Shows one instruction picture over paused play and writes the player's current key and button
 * bindings onto it. OnActivate picks the picture by game mode, restores its texture and pauses the
 * game. Update then derives the picture's opacity, its position and the darkness behind it from
 * the single value mFadeAlpha, which Draw's helpers follow too. Dismissing it only starts the
 * fade-out; the ScreenFadeOutDone message is what deactivates the screen and hands the focus back.
 * OnDeactivate undoes the activation by releasing the textures and the pause.
 */
#include "screens/GameTutorial.h"

#include "Assets/FontAsset.h"
#include "Classes/AssetManager.h"
#include "Classes/Core.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/KeyNames.h"
#include "Classes/ScreenManager.h"
#include "Effects/SparseSprite.h"
#include "Interfaces/TGamePlay.h"
#include "Platform/Gamepad.h"
#include "screens/KeyCap.h"

#include <vector>

namespace KV
{

namespace
{
// The same keys load, restore and release the textures, so they must stay matched. The file names
// serve twice as well: for loading, and to tell mVeiled which picture it draws.
const char* const kArcadeKey = "tex_tut_arcade";
const char* const kPuzzleKey = "tex_tut_puzzle";
const char* const kArcadeFile = "tutorial_arcade.png";
const char* const kPuzzleFile = "tutorial_puzzle.png";
} // namespace

void GameTutorial::LoadContent()
{
    mCore->mLog << "GameTutorial::LoadContent() Loading content..." << std::endl;
    mArcadeTexture = mAssetManager->LoadTexture(kArcadeKey, kArcadeFile, true);
    mPuzzleTexture = mAssetManager->LoadTexture(kPuzzleKey, kPuzzleFile, true);
    mDarken = mAssetManager->LoadShader("shader_darken", "fade.fx");
    // Phase 1 leaves the game at full brightness until Update lowers it.
    if (mDarken->mLoaded)
        mDarken->mAsset->setUniform("phase", 1.f);
    FontAsset* font = mAssetManager->LoadFont("font_square", "data/square.ttf");
    // Stays null when the font failed to load; the picture is then shown without the drawn
    // bindings and help band.
    mFont = font->mLoaded ? font->mAsset.get() : nullptr;
    mCore->mLog << "GameTutorial::LoadContent() Content loaded" << std::endl;
}

void GameTutorial::UnloadContent()
{
    mCore->mLog << "GameTutorial::UnloadContent() Unloading content" << std::endl;
}

void GameTutorial::OnActivate()
{
    BeginFadeIn();
    // The picture of the mode being played.
    mTutorialMode = mGameCore->mGameMode == Puzzle ? 1 : 0;
    // The texture has to be restored before the sprite is tied to it below, since OnDeactivate
    // released both. Just the picture of the current mode is brought back.
    mAssetManager->RestoreTextures({mTutorialMode == 1 ? kPuzzleKey : kArcadeKey});
    const TextureAsset* texture = mTutorialMode == 1 ? mPuzzleTexture : mArcadeTexture;
    sf::Sprite& picture = mTutorialMode == 1 ? mPuzzlePicture : mArcadePicture;
    if (texture->mLoaded)
        picture.setTexture(*texture->mAsset, true);
    // The origin is the point Update places at the window's centre. Draw subtracts it to find the
    // picture's top left corner, and DrawPuzzleHelpKeys counts on its 325 for the lower half.
    picture.setOrigin(450.f, 325.f);
    mCore->mShowCursor = true;
    if (mGame)
        mGame->SetPaused(true);
    mCore->mLog << "GameTutorial::OnActivate() Showing the " << (mTutorialMode == 1 ? "Puzzle" : "Arcade")
                << " tutorial" << std::endl;
}

// Both keys are released whichever picture was shown, so nothing depends on mTutorialMode still
// having its old value.
void GameTutorial::OnDeactivate()
{
    mAssetManager->ReleaseTextures({kArcadeKey, kPuzzleKey});
    mVeiled.Release();
    mCore->mShowCursor = false;
    if (mGame)
        mGame->SetPaused(false);
}

void GameTutorial::HandleInput()
{
    // Input during a running fade is dropped, so a second press cannot start the fade-out again.
    if (mFading)
        return;
    InputManager& input = *mInputManager;
    // Almost anything dismisses the picture; the triggers too, so a player who reaches for the
    // swap trigger is not left waiting.
    if (input.KeyPressed(sf::Keyboard::Escape) || input.KeyPressed(sf::Keyboard::Return) ||
        input.PadButtonPressed(Gamepad::kBack) || input.PadButtonPressed(Gamepad::kB) ||
        input.PadButtonPressed(Gamepad::kA) || input.MouseButtonPressed(sf::Mouse::Left) ||
        input.KeyPressed(sf::Keyboard::Space) || input.PadTriggerPressed(InputManager::kLeftTrigger) ||
        input.PadTriggerPressed(InputManager::kRightTrigger))
    {
        mCore->mLog << "GameTutorial::HandleInput() Tutorial dismissed" << std::endl;
        BeginFadeOut();
    }
}

void GameTutorial::HandleEvent(const sf::Event& event)
{
    // Closing the window only dismisses the picture.
    if (event.type == sf::Event::Closed && !mFading)
        BeginFadeOut();
}

// Last step of a dismissal. The overlay is deactivated first, then the gameplay screen gets the
// focus.
void GameTutorial::HandleMessage(int32_t message)
{
    // Message 2: the fade-out has completed.
    if (message != ScreenFadeOutDone)
        return;
    mScreenManager->DeactivateScreen(this);
    if (mGame)
        mGame->ReturnFocus();
}

// Everything follows the fade value a. At 0 the picture is invisible, 30 pixels below the centre,
// and the phase is 1. At 0.5 its alpha is 127, it is 15 pixels low and the phase is about 0.67. At
// 1 it rests at the centre with the phase at about 0.33, so the game stays dimly visible behind
// it. Both sprites are set, which spares a test of the mode.
void GameTutorial::Update()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    const float a = mFadeAlpha;
    const sf::Color colour(255, 255, 255, static_cast<sf::Uint8>(a * 255.f));
    const sf::Vector2f at(size.x * 0.5f, size.y * 0.5f + (1.f - a) * 30.f);
    for (sf::Sprite* picture : {&mArcadePicture, &mPuzzlePicture})
    {
        picture->setColor(colour);
        picture->setPosition(at);
    }
    mPhase = 1.f - a / 1.5f;
    if (mDarken->mLoaded)
        mDarken->mAsset->setUniform("phase", mPhase);
}

void GameTutorial::Draw(sf::RenderWindow& window)
{
    // A mode other than 0 or 1 has no picture: the game is darkened and Draw returns before
    // anything uses the pointer.
    sf::Sprite* picture = mTutorialMode == 0   ? &mArcadePicture
                          : mTutorialMode == 1 ? &mPuzzlePicture
                                               : nullptr;
    // Under a software renderer, once the picture has faded in, the veil goes around it and the
    // picture is one picture of itself over the veil (see VeiledPicture): it covers more than half
    // of the window, and a player reads it for a while.
    const bool veiled =
        picture && mDarken->mLoaded && mCore->mSoftwareRenderer &&
        mVeiled.DrawOver(window, *mAssetManager, mTutorialMode == 1 ? kPuzzleFile : kArcadeFile, *picture,
                         Core::VeilAlpha(mPhase));
    // Also the way taken when DrawOver returns false, so the veil and the picture are drawn by
    // exactly one of the two paths.
    if (!veiled)
    {
        // The darken shader's picture, drawn as a veil (see Core::DarkenWindow).
        if (mDarken->mLoaded)
            Core::DarkenWindow(window, mPhase);
        if (!picture)
            return;
        SparseSprite::DrawWhole(window, *picture);
    }
    // Bindings are placed relative to the picture's corner and share its alpha, so they slide and
    // fade with it. In a 1280 x 720 window the settled corner is at 190, 35, which puts the first
    // row at y 273 and its keys at x 802.
    DrawBindings(window, picture->getPosition() - picture->getOrigin(), picture->getColor().a);
    if (mTutorialMode == 1)
        DrawPuzzleHelpKeys(window);
}

// The order of the arguments matters: the left and right directions of one stick or of the D-pad
// give the short name, while the same two swapped, or a mixed pair, give both names joined by a
// slash.
std::string GameTutorial::PadPairName(int32_t left, int32_t right)
{
    if (left == static_cast<int32_t>(InputManager::kLeftStickLeft) &&
        right == static_cast<int32_t>(InputManager::kLeftStickRight))
        return "Stick";
    if (left == static_cast<int32_t>(InputManager::kRightStickLeft) &&
        right == static_cast<int32_t>(InputManager::kRightStickRight))
        return "R Stick";
    if (left == Gamepad::kDpadLeft && right == Gamepad::kDpadRight)
        return "D-pad";
    return KeyNames::Gamepad(left) + " / " + KeyNames::Gamepad(right);
}

// Looks the bindings up on every draw, so a changed key shows without reloading the picture.
void GameTutorial::DrawBindings(sf::RenderWindow& window, const sf::Vector2f& pictureTopLeft, sf::Uint8 alpha)
{
    if (!mFont || !mGameCore)
        return;
    const sf::Font& font = *mFont;
    const GameCore& model = *mGameCore;
    // The picture's Controls rows: first at y 238, one every 50; keys from x 612, buttons from
    // x 728 (picture pixels).
    struct Row
    {
        std::vector<std::string> keys;
        std::vector<std::pair<std::string, KeyCap::Kind>> pads;
    };
    const auto key = [&](const char* name) { return KeyNames::Keyboard(model.GetBinding(name)); };
    const auto pad = [&](const char* name)
    {
        const int32_t code = model.GetBinding(name);
        return std::make_pair(KeyNames::Gamepad(code), KeyCap::PadKind(code));
    };
    const std::pair<std::string, KeyCap::Kind> movePads[] = {
        {PadPairName(model.GetBinding("gamepad_pri_left"), model.GetBinding("gamepad_pri_right")),
         KeyCap::Kind::PadLabel},
        {PadPairName(model.GetBinding("gamepad_alt_left"), model.GetBinding("gamepad_alt_right")),
         KeyCap::Kind::PadLabel}};
    // One entry for each Controls row, from top to bottom; the order must match the painted rows.
    // The first row has two keys and two pad labels, for the main and the alternative controls.
    const Row rows[] = {{{key("keyboard_left"), key("keyboard_right")}, {movePads[0], movePads[1]}},
                        {{key("keyboard_swap")}, {pad("gamepad_swap")}},
                        {{key("keyboard_drop")}, {pad("gamepad_drop")}},
                        {{key("keyboard_restart")}, {pad("gamepad_restart")}},
                        {{key("keyboard_pause")}, {pad("gamepad_pause")}}};
    constexpr unsigned kSize = 15;
    float y = pictureTopLeft.y + 238.f;
    for (const Row& row : rows)
    {
        float x = pictureTopLeft.x + 612.f;
        // Draw returns the cap's width, so each cap starts 5 pixels after the one before, however
        // long its name is.
        for (const std::string& k : row.keys)
            x += KeyCap::Draw(window, font, k, kSize, KeyCap::Kind::Key, {x, y}, alpha) + 5.f;
        x = pictureTopLeft.x + 728.f;
        for (const auto& p : row.pads)
            x += KeyCap::Draw(window, font, p.first, kSize, p.second, {x, y}, alpha) + 5.f;
        y += 50.f;
    }
}

void GameTutorial::DrawPuzzleHelpKeys(sf::RenderWindow& window)
{
    // The picture predates undo and hint: a band just below it names the player's own keys.
    if (!mFont)
        return;
    // The band's middle lies 342 pixels below the picture's centre: 325 for the picture's lower
    // half, 16 for half the band, and 1 pixel of gap.
    const sf::Vector2f foot = mPuzzlePicture.getPosition() + sf::Vector2f(0.f, 325.f + 17.f);
    const sf::Uint8 alpha = static_cast<sf::Uint8>(mFadeAlpha * 255.f);
    sf::RectangleShape band(sf::Vector2f(720.f, 32.f));
    band.setOrigin(360.f, 16.f);
    band.setPosition(foot);
    band.setFillColor(sf::Color(10, 20, 40, static_cast<sf::Uint8>(mFadeAlpha * 200.f)));
    window.draw(band);
    // Joins the prefixes to the action to form the binding names: "undo" looks up "keyboard_undo"
    // and "gamepad_undo" and gives both names with a slash between.
    const auto name = [this](const char* action)
    {
        return KeyNames::Keyboard(mGameCore->GetBinding(std::string("keyboard_") + action)) + " / " +
               KeyNames::Gamepad(mGameCore->GetBinding(std::string("gamepad_") + action));
    };
    TextParams text;
    text.color = sf::Color(255, 255, 255, alpha);
    text.shadowColor = sf::Color(0, 0, 0, static_cast<sf::Uint8>(mFadeAlpha * 170.f));
    text.shadowOffset = 2.f;
    text.size = 22;
    text.originX = 0.5f;
    text.originY = 0.5f;
    text.x = foot.x;
    text.y = foot.y;
    DrawShadowText(*mFont, "Undo a drop: " + name("undo") + "      Hint: " + name("hint"), text);
}

} // namespace KV
