/*
 * Runs a yes/no question on an OverlayPanel, from the opening to the return of the focus.
 * OnActivate opens the panel and clears the last answer; HandleInput turns the first accepted key,
 * button or click into a call of Answer, which sets mAnswered and starts the closing. Update steps
 * the panel and posts OverlayClosed when a step returns true, on which HandleMessage takes the
 * screen down. mAnswered ties these together: it blocks a second answer, freezes the highlight and
 * lets the closing message count.
 */
#include "screens/MenuConfirm.h"

#include "Classes/AssetManager.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/ScreenManager.h"
#include "Effects/SparseSprite.h"
#include "Platform/Gamepad.h"

#include <algorithm>

namespace KV
{

void MenuConfirm::LoadContent()
{
    mCore->mLog << "MenuConfirm::LoadContent() Loading content..." << std::endl;
    mPanel.Load(mAssetManager, false);
    // The names are the keys under which PlaceImages, ButtonUnderPointer and Draw look the sprites
    // up, so a renamed entry has to be renamed there too; operator[] would otherwise add a null
    // pointer.
    const struct
    {
        const char* name;
        const char* key;
        const char* file;
        bool smooth;
    } images[] = {{"YES", "tex_con_yes", "confirm_yes.png", false},
                  {"YES_HI", "tex_con_yes_hi", "confirm_yes_hi.png", false},
                  {"NO", "tex_con_no", "confirm_no.png", false},
                  {"NO_HI", "tex_con_no_hi", "confirm_no_hi.png", false},
                  {"A", "tex_button_a", "button_a.png", true},
                  {"ENTER", "tex_key_enter", "key_enter.png", true},
                  {"B", "tex_button_b", "button_b.png", true},
                  {"ESC", "tex_key_esc", "key_esc.png", true}};
    for (const auto& image : images)
        mImages[image.name] =
            mAssetManager->LoadTexture(image.key, image.file, image.smooth)->GetSprite(true);
    // Comes after the loop because PlaceImages dereferences the sprites.
    UpdateLayout();
    mSoundSelect = mAssetManager->LoadSound("sound_menu_sel", "data/menuSelected.wav");
    mSoundClick = mAssetManager->LoadSound("sound_menu_click", "data/menuClick.wav");
    mCore->mLog << "MenuConfirm::LoadContent() Content loaded" << std::endl;
}

void MenuConfirm::UnloadContent()
{
    mCore->mLog << "MenuConfirm::UnloadContent() Unloading content" << std::endl;
}

void MenuConfirm::UpdateLayout()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenter = sf::Vector2f(size.x * 0.5f, size.y * 0.5f);
    PlaceImages();
}

void MenuConfirm::PlaceImages()
{
    const float cx = mCenter.x;
    const float cy = mCenter.y;
    // A button and its lit version share one position, so Draw can swap them without a jump; the
    // same goes for the pad and keyboard hints.
    mImages["YES"]->setPosition(cx - 100.f, cy + 65.f);
    mImages["YES_HI"]->setPosition(cx - 100.f, cy + 65.f);
    mImages["NO"]->setPosition(cx + 100.f, cy + 65.f);
    mImages["NO_HI"]->setPosition(cx + 100.f, cy + 65.f);
    mImages["A"]->setPosition(cx - 146.f, cy + 66.f);
    mImages["ENTER"]->setPosition(cx - 146.f, cy + 66.f);
    mImages["B"]->setPosition(cx + 52.f, cy + 66.f);
    mImages["ESC"]->setPosition(cx + 52.f, cy + 66.f);
}

void MenuConfirm::SetMainMenuFocus(bool focused)
{
    if (TScreen* menu = mScreenManager->GetScreen("menu_main"))
        menu->mFocused = focused;
}

void MenuConfirm::OnActivate()
{
    mPanel.StartOpening();
    mPanel.SetPhase(1.f);
    mContentAlpha = 0.f;
    mClock.restart();
    mPointer.Reset(sf::Mouse::getPosition(mCore->mWindow));
    mAnswered = false;
    mHighlight = HighlightNone;
    SetMainMenuFocus(false);
}

void MenuConfirm::OnDeactivate()
{
    SetMainMenuFocus(true);
}

void MenuConfirm::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

int MenuConfirm::ButtonUnderPointer() const
{
    const sf::Vector2i p = sf::Mouse::getPosition(mCore->mWindow);
    const sf::FloatRect pointer(static_cast<float>(p.x), static_cast<float>(p.y), 1.f, 1.f);
    if (mImages.at("YES")->getGlobalBounds().intersects(pointer))
        return HighlightYes;
    if (mImages.at("NO")->getGlobalBounds().intersects(pointer))
        return HighlightNo;
    return HighlightNone;
}

// Runs mOnYes at once, while the panel is still closing, so what it sets off does not wait for
// OverlayClosed. An empty mOnYes is skipped and the panel closes just the same.
void MenuConfirm::Answer(bool yes)
{
    mAnswered = true;
    mHighlight = yes ? HighlightYes : HighlightNo;
    mPanel.StartClosing();
    if (yes)
        if (mOnYes)
            mOnYes();
}

void MenuConfirm::HandleInput()
{
    InputManager& input = *mInputManager;
    // The click is read every frame, so one made before the panel was ready does not linger.
    const bool click = input.MouseButtonPressed(sf::Mouse::Left);
    if (mClock.getElapsedTime().asMilliseconds() < kInputDelayMs ||
        mPanel.mState == OverlayPanel::State::Closing || mAnswered)
        return;

    if (input.KeyPressed(sf::Keyboard::Return) || input.PadButtonPressed(Gamepad::kA))
        Answer(true);
    if (input.KeyPressed(sf::Keyboard::Escape) || input.PadButtonPressed(Gamepad::kB) ||
        input.PadButtonPressed(Gamepad::kBack))
    {
        // Return and Escape can both be pressed in one frame; the first test has then answered
        // yes, and this one leaves that answer alone.
        if (!mAnswered)
            Answer(false);
    }
    if (click && !mAnswered)
    {
        // The button is looked up from the pointer itself, not from mHighlight, which stays
        // HighlightNone while the mouse is not in use.
        const int under = ButtonUnderPointer();
        if (under == HighlightYes)
            Answer(true);
        else if (under == HighlightNo)
        {
            mSoundSelect->Play(100.f, 1.f);
            Answer(false);
        }
    }
}

void MenuConfirm::HandleMessage(int32_t message)
{
    // Message 7: the panel has closed.
    if (message == OverlayClosed && mAnswered)
        mScreenManager->DeactivateScreen(this);
}

void MenuConfirm::Update()
{
    mPointer.Step(sf::Mouse::getPosition(mCore->mWindow), mGameCore->mMouseInUse);
    mCore->mShowCursor = mGameCore->mMouseInUse;

    // The highlight follows the pointer while the mouse is in use; after an answer it stays
    // on the answer given.
    if (!mAnswered)
    {
        const int under = mGameCore->mMouseInUse ? ButtonUnderPointer() : HighlightNone;
        // Sounds once on reaching a button: staying on it or leaving it is silent, and crossing
        // from one to the other sounds again.
        if (under != HighlightNone && under != mHighlight)
            mSoundClick->Play(100.f, 1.f);
        mHighlight = under;
    }

    if (mPanel.Step(19.5f) && mMessages)
        mMessages->push_back(OverlayClosed);
    // The content appears later than the panel: a mScaleY of 0.2 or less gives 0, 0.6 gives (0.6 -
    // 0.2) * 1.25 = 0.5 and 1 gives 1. The clamp keeps the product with 255 within a Uint8 should
    // the scale pass 1.
    mContentAlpha = std::min(1.f, std::max(0.f, (mPanel.mScaleY - 0.2f) * 1.25f));
    const sf::Color colour(255, 255, 255, static_cast<sf::Uint8>(mContentAlpha * 255.f));
    for (auto& image : mImages)
        image.second->setColor(colour);
    mPanel.ApplyToSprite(0.85f);
}

void MenuConfirm::Draw(sf::RenderWindow& window)
{
    const float cx = mCenter.x;
    const float cy = mCenter.y;
    mPanel.DrawBackdrop(mCore, {cx, cy});
    const float f = mContentAlpha;
    // Without a font the question is left out, but the buttons and hints are still drawn.
    if (mPanel.mFont)
    {
        TextParams text;
        text.color = sf::Color(255, 255, 255, static_cast<sf::Uint8>(f * 255.f));
        text.shadowColor = sf::Color(0, 0, 0, static_cast<sf::Uint8>(f * 190.f));
        text.shadowOffset = 3.f;
        text.originX = 0.5f;
        text.originY = 0.f;
        text.size = 65;
        text.x = cx;
        text.y = cy - 110.f;
        DrawShadowText(*mPanel.mFont, "Are you sure?", text);
        text.size = 35;
        text.y = cy - 30.f;
        DrawShadowText(*mPanel.mFont, "Your old save will be deleted.", text);
    }
    SparseSprite::DrawWhole(window, *mImages[mHighlight == HighlightYes ? "YES_HI" : "YES"]);
    SparseSprite::DrawWhole(window, *mImages[mHighlight == HighlightNo ? "NO_HI" : "NO"]);
    const bool pad = mInputManager->mPadActive;
    SparseSprite::DrawWhole(window, *mImages[pad ? "A" : "ENTER"]);
    SparseSprite::DrawWhole(window, *mImages[pad ? "B" : "ESC"]);
}

} // namespace KV
