/*
 * Shows one picture that rises into place while it fades in and sinks again while it fades out.
 * OnActivate starts the fade and takes the focus from the main menu; from then on mFadeAlpha
 * drives Update and Draw. A back input in HandleInput starts the fade-out, and ScreenFadeOutDone
 * brings HandleMessage to deactivate the screen and return the focus.
 */
#include "screens/MenuCredits.h"

#include "Classes/AssetManager.h"
#include "Classes/InputManager.h"
#include "Classes/ScreenManager.h"
#include "Effects/SparseSprite.h"
#include "Platform/Gamepad.h"

namespace KV
{

void MenuCredits::LoadContent()
{
    mCore->mLog << "MenuCredits::LoadContent() Loading content..." << std::endl;
    mPicture = mAssetManager->LoadTexture("tex_credits", "credits.png", true)->GetSprite(false);
    // The picture's point (450, 330) becomes its anchor, which UpdateLayout and Update place
    // relative to the middle of the window.
    mPicture->setOrigin(450.f, 330.f);
    UpdateLayout();
    mIcons["A"] = mAssetManager->LoadTexture("tex_button_a", "button_a.png", true)->GetSprite(true);
    mIcons["B"] = mAssetManager->LoadTexture("tex_button_b", "button_b.png", true)->GetSprite(true);
    mIcons["X"] = mAssetManager->LoadTexture("tex_button_x", "button_x.png", true)->GetSprite(true);
    mIcons["Y"] = mAssetManager->LoadTexture("tex_button_y", "button_y.png", true)->GetSprite(true);
    mIcons["ESC"] = mAssetManager->LoadTexture("tex_key_esc", "key_esc.png", true)->GetSprite(true);
    FontAsset* font = mAssetManager->LoadFont("font_square", "data/square.ttf");
    // A font that did not load leaves mFont null, and Draw then stops after the picture and the
    // icon.
    mFont = font->mLoaded ? font->mAsset.get() : nullptr;
    mCore->mLog << "MenuCredits::LoadContent() Content loaded" << std::endl;
}

void MenuCredits::UnloadContent()
{
    mCore->mLog << "MenuCredits::UnloadContent() Unloading content" << std::endl;
}

void MenuCredits::UpdateLayout()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    mPicture->setPosition(size.x * 0.5f, size.y * 0.5f);
}

void MenuCredits::SetMainMenuFocus(bool focused)
{
    if (TScreen* menu = mScreenManager->GetScreen("menu_main"))
        menu->mFocused = focused;
}

void MenuCredits::OnActivate()
{
    BeginFadeIn();
    SetMainMenuFocus(false);
    if (SoundAsset* select = mAssetManager->GetSound("sound_menu_sel"))
        select->Play(100.f, 1.f);
}

void MenuCredits::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

void MenuCredits::HandleInput()
{
    // Input waits while a fade runs, so a second press cannot start the fade-out again.
    if (mFading)
        return;
    InputManager& input = *mInputManager;
    if (input.KeyPressed(sf::Keyboard::Escape) || input.PadButtonPressed(Gamepad::kBack) ||
        input.PadButtonPressed(Gamepad::kB) || input.MouseButtonPressed(sf::Mouse::Left))
        BeginFadeOut();
}

void MenuCredits::HandleMessage(int32_t message)
{
    // Message 2: a fade-out has completed. Only this screen fades while it is up.
    if (message != ScreenFadeOutDone)
        return;
    mScreenManager->DeactivateScreen(this);
    SetMainMenuFocus(true);
}

void MenuCredits::Update()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    const float a = mFadeAlpha;
    // Offset below the resting place: 30 pixels at alpha 0, 15 at 0.5 and none at 1.
    const float d = (1.f - a) * 30.f;
    const sf::Color colour(255, 255, 255, static_cast<sf::Uint8>(a * 255.f));
    mPicture->setColor(colour);
    mPicture->setPosition(size.x * 0.5f, size.y * 0.5f + d);
    // Only these two are tinted and placed, since Draw picks one of them by mPadActive.
    for (const char* name : {"B", "ESC"})
    {
        mIcons[name]->setColor(colour);
        mIcons[name]->setPosition(size.x * 0.5f + 270.f, size.y * 0.5f + 270.f + d);
    }
}

void MenuCredits::Draw(sf::RenderWindow& window)
{
    SparseSprite::DrawWhole(window, *mPicture);
    SparseSprite::DrawWhole(window, *mIcons[mInputManager->mPadActive ? "B" : "ESC"]);
    if (!mFont)
        return;
    const sf::Vector2u size = window.getSize();
    const float a = mFadeAlpha;
    TextParams back;
    back.color = sf::Color(255, 255, 255, static_cast<sf::Uint8>(a * 255.f));
    back.shadowColor = sf::Color(0, 0, 0, static_cast<sf::Uint8>(a * 160.f));
    back.shadowOffset = 3.f;
    back.size = 30;
    back.x = size.x * 0.5f + 300.f;
    // The same offset as d in Update, so the word moves with the icon; its left edge stands 30
    // pixels to the right of the icon's position (300 against 270).
    back.y = size.y * 0.5f + 270.f + (1.f - a) * 30.f;
    back.originX = 0.f;
    back.originY = 0.45f;
    DrawShadowText(*mFont, "Back", back);
}

} // namespace KV
