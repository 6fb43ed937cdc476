/*
 * Animates a panel that unfolds over a darkened window and folds away again, and draws button
 * icons for it. After Load, StartOpening or StartClosing sets the direction and repeated Step
 * calls move the two scales; the height also decides the darkness and when a movement is over.
 * ApplyToSprite passes the scales on to the sprite, so it belongs between Step and DrawBackdrop.
 */
#include "screens/OverlayPanel.h"

#include "Classes/AssetManager.h"
#include "Classes/Core.h"
#include "Effects/SparseSprite.h"

#include <algorithm>

namespace KV
{

namespace
{
const char* const kPanelFile = "background_gameover.png";
}

void OverlayPanel::Load(AssetManager* assets, bool enterOrigin)
{
    mAssets = assets;
    mPanel = assets->LoadTexture("tex_gameover_bg", kPanelFile, true)->GetSprite(false);
    mPanel->setOrigin(340.f, 200.f);
    mDarken = assets->LoadShader("shader_darken", "fade.fx");
    // Phase 1 matches a panel of zero height. It follows the loading of the shader because
    // SetPhase also hands the value to it.
    SetPhase(1.f);
    const struct
    {
        const char* name;
        const char* key;
        const char* file;
    } icons[] = {{"A", "tex_button_a", "button_a.png"},      {"B", "tex_button_b", "button_b.png"},
                 {"X", "tex_button_x", "button_x.png"},      {"Y", "tex_button_y", "button_y.png"},
                 {"ESC", "tex_key_esc", "key_esc.png"},      {"KR", "tex_key_r", "key_r.png"},
                 {"ENTER", "tex_key_enter", "key_enter.png"}};
    for (const auto& icon : icons)
        mIcons[icon.name] = assets->LoadTexture(icon.key, icon.file, true)->GetSprite(true);
    // The loop above has created this entry, so the lookup cannot yield a null sprite from a
    // missing name.
    if (enterOrigin)
        mIcons["ENTER"]->setOrigin(37.5f, 17.5f);
    FontAsset* font = assets->LoadFont("font_square", "data/square.ttf");
    mFont = font->mLoaded ? font->mAsset.get() : nullptr;
}

void OverlayPanel::StartOpening()
{
    // The panel starts five times too wide and without height, then narrows as it grows.
    mScaleX = 5.f;
    mScaleY = 0.f;
    mState = State::Opening;
}

void OverlayPanel::StartClosing()
{
    mState = State::Closing;
    mVeiled.Release();
}

bool OverlayPanel::Step(float heightDivisor)
{
    bool closed = false;
    if (mState == State::Opening || mState == State::Open)
    {
        // Each call covers a fourteenth of the remaining way, 5 to about 4.71 at first. The
        // minimum of 0.001 makes it arrive, as a pure fraction would only creep closer.
        if (mScaleX > 1.f)
            mScaleX += std::min((1.f - mScaleX) / 14.f, -0.001f);
        else
            mScaleX = 1.f;
        if (mState == State::Opening)
        {
            if (mScaleY < 1.f)
                mScaleY += std::max((1.f - mScaleY) / heightDivisor, 0.001f);
            // Height alone ends the opening; the width may go on settling in the Open state.
            if (mScaleY >= 1.f)
            {
                mScaleY = 1.f;
                mState = State::Open;
            }
            SetPhase(1.f - mScaleY / 3.3f);
        }
    }
    else if (mState == State::Closing)
    {
        if (mScaleX < 5.f)
            mScaleX += std::max((5.f - mScaleX) / 7.f, 0.001f);
        else
            mScaleX = 5.f;
        if (mScaleY > 0.f)
            mScaleY += std::min(-mScaleY / 8.5f, -0.001f);
        // Reaching Idle here means true is returned once per closing.
        if (mScaleY <= 0.f)
        {
            mScaleY = 0.f;
            mState = State::Idle;
            closed = true;
        }
        SetPhase(1.f - mScaleY / 3.3f);
    }
    return closed;
}

void OverlayPanel::SetPhase(float phase)
{
    mPhase = phase;
    if (mDarken && mDarken->mLoaded)
        mDarken->mAsset->setUniform("phase", phase);
}

void OverlayPanel::ApplyToSprite(float heightScale)
{
    if (!mPanel)
        return;
    // Kept within 0 to 1 because the alpha is cast to a byte; a scale of 0.5 gives 127.
    const float sy = std::max(0.f, std::min(1.f, mScaleY));
    mPanel->setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(sy * 255.f)));
    mPanel->setScale(mScaleX, mScaleY * heightScale);
}

void OverlayPanel::DrawBackdrop(Core* core, const sf::Vector2f& at)
{
    if (mPanel)
        mPanel->setPosition(at);
    const bool veiled = mDarken && mDarken->mLoaded;
    // Only an open panel has a steady phase, so only then can a combined picture be reused. If
    // DrawOver returns false, the ordinary drawing below takes over.
    if (veiled && mPanel && core->mSoftwareRenderer && mState == State::Open)
    {
        const sf::Uint8 veil = Core::VeilAlpha(mPhase);
        if (mAssets && mVeiled.DrawOver(core->mWindow, *mAssets, kPanelFile, *mPanel, veil))
            return;
    }
    // The darken shader's picture, drawn as a veil (see Core::DarkenWindow).
    if (veiled)
        Core::DarkenWindow(core->mWindow, mPhase);
    if (mPanel)
        SparseSprite::DrawWhole(core->mWindow, *mPanel);
}

sf::Sprite* OverlayPanel::Icon(const std::string& name) const
{
    // Using find leaves the map unchanged for an unknown name and gives null, which DrawIcon
    // skips.
    const auto it = mIcons.find(name);
    return it == mIcons.end() ? nullptr : it->second;
}

void OverlayPanel::DrawIcon(sf::RenderWindow& window, const std::string& name, const sf::Vector2f& at,
                            const sf::Color& colour) const
{
    sf::Sprite* icon = Icon(name);
    if (!icon)
        return;
    // The stored sprite is shared between draws, so colour and position are set afresh for each
    // one.
    icon->setColor(colour);
    icon->setPosition(at);
    SparseSprite::DrawWhole(window, *icon);
}

} // namespace KV
