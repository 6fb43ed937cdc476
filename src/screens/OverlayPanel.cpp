#include "screens/OverlayPanel.h"

#include "Classes/AssetManager.h"
#include "Classes/Core.h"
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PixelMath.h"
#include "Effects/SparseSprite.h"

#include <algorithm>
#include <cmath>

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
    if (enterOrigin)
        mIcons["ENTER"]->setOrigin(37.5f, 17.5f);
    FontAsset* font = assets->LoadFont("font_square", "data/square.ttf");
    mFont = font->mLoaded ? font->mAsset.get() : nullptr;
}

void OverlayPanel::StartOpening()
{
    mScaleX = 5.f;
    mScaleY = 0.f;
    mState = State::Opening;
}

void OverlayPanel::StartClosing()
{
    mState = State::Closing;
    ReleaseVeiled();
}

bool OverlayPanel::Step(float heightDivisor)
{
    bool closed = false;
    if (mState == State::Opening || mState == State::Open)
    {
        if (mScaleX > 1.f)
            mScaleX += std::min((1.f - mScaleX) / 14.f, -0.001f);
        else
            mScaleX = 1.f;
        if (mState == State::Opening)
        {
            if (mScaleY < 1.f)
                mScaleY += std::max((1.f - mScaleY) / heightDivisor, 0.001f);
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
    const float sy = std::max(0.f, std::min(1.f, mScaleY));
    mPanel->setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(sy * 255.f)));
    mPanel->setScale(mScaleX, mScaleY * heightScale);
}

void OverlayPanel::DrawBackdrop(Core* core, const sf::Vector2f& at)
{
    if (mPanel)
        mPanel->setPosition(at);
    const bool veiled = mDarken && mDarken->mLoaded;
    if (veiled && mPanel && core->mSoftwareRenderer && mState == State::Open)
    {
        const sf::Uint8 veil = Core::VeilAlpha(mPhase);
        if (veil > 0 && veil < 255 && KeepVeiled(veil) && DrawVeiled(core->mWindow, *mPanel, *mVeiled, veil))
            return;
    }
    // The darken shader's picture, drawn as a veil (see Core::DarkenWindow).
    if (veiled)
        Core::DarkenWindow(core->mWindow, mPhase);
    if (mPanel)
        SparseSprite::DrawWhole(core->mWindow, *mPanel);
}

sf::Image OverlayPanel::VeiledPicture(const sf::Image& panel, sf::Uint8 veil)
{
    sf::Image veiled = SparseSprite::Premultiplied(panel);
    const sf::Vector2u size = veiled.getSize();
    const sf::Uint8* from = panel.getPixelsPtr();
    std::vector<sf::Uint8> texels(veiled.getPixelsPtr(),
                                  veiled.getPixelsPtr() + static_cast<std::size_t>(size.x) * size.y * 4);
    // Black adds no colour; what of the veil shows through the panel adds to its alpha.
    for (std::size_t i = 3; i < texels.size(); i += 4)
        texels[i] = static_cast<sf::Uint8>(from[i] + Div255((255u - from[i]) * veil));
    veiled.create(size.x, size.y, texels.data());
    return veiled;
}

bool OverlayPanel::DrawVeiled(sf::RenderTarget& target, const sf::Sprite& placed, const sf::Texture& veiled,
                              sf::Uint8 veil)
{
    const sf::IntRect rect = placed.getTextureRect();
    const sf::Vector2f corner = placed.getPosition() - placed.getOrigin();
    if (veil == 0 || veil == 255 || placed.getRotation() != 0.f ||
        placed.getScale() != sf::Vector2f(1.f, 1.f) || placed.getColor() != sf::Color::White ||
        corner != SparseSprite::OnWholePixels(corner) ||
        veiled.getSize() != sf::Vector2u(static_cast<unsigned int>(std::abs(rect.width)),
                                         static_cast<unsigned int>(std::abs(rect.height))) ||
        !OpaqueDraw::ShowsOwnPixels(target))
        return false;
    // The veil in up to four rectangles around the panel: above, below, left and right of it.
    const sf::Vector2f size(target.getSize());
    const float left = std::max(0.f, corner.x), top = std::max(0.f, corner.y);
    const float right = std::min(size.x, corner.x + static_cast<float>(veiled.getSize().x));
    const float bottom = std::min(size.y, corner.y + static_cast<float>(veiled.getSize().y));
    const sf::Color black(0, 0, 0, veil);
    const auto fill = [&](float x0, float y0, float x1, float y1)
    {
        if (x1 > x0 && y1 > y0)
            LinearPath::FillRect(target, sf::FloatRect(x0, y0, x1 - x0, y1 - y0), black,
                                 sf::RenderStates(sf::BlendAlpha));
    };
    if (right <= left || bottom <= top)
        fill(0.f, 0.f, size.x, size.y); // the panel lies outside the window
    else
    {
        fill(0.f, 0.f, size.x, top);
        fill(0.f, bottom, size.x, size.y);
        fill(0.f, top, left, bottom);
        fill(right, top, size.x, bottom);
    }
    sf::Sprite picture(veiled);
    picture.setPosition(corner);
    SparseSprite::DrawWhole(target, picture,
                            sf::RenderStates(SparseSprite::ForPremultiplied(sf::BlendAlpha)));
    return true;
}

bool OverlayPanel::KeepVeiled(sf::Uint8 veil)
{
    if (mVeiledAlpha == veil && mVeiled)
        return true;
    if (mVeiledAlpha == -2 || !mAssets || !mPanel)
        return false;
    // Decoded again rather than read back from the renderer, which would wait for the frame.
    sf::Image panel;
    auto texture = std::make_unique<sf::Texture>();
    const sf::IntRect rect = mPanel->getTextureRect();
    if (!mAssets->DecodePicture(kPanelFile, panel) ||
        panel.getSize() !=
            sf::Vector2u(static_cast<unsigned int>(rect.width), static_cast<unsigned int>(rect.height)) ||
        !LinearPath::Load(*texture, VeiledPicture(panel, veil)))
    {
        ReleaseVeiled();
        mVeiledAlpha = -2;
        return false;
    }
    texture->setSmooth(false);
    mVeiled = std::move(texture);
    mVeiledAlpha = veil;
    return true;
}

void OverlayPanel::ReleaseVeiled()
{
    mVeiled.reset();
    mVeiledAlpha = -1;
}

sf::Sprite* OverlayPanel::Icon(const std::string& name) const
{
    const auto it = mIcons.find(name);
    return it == mIcons.end() ? nullptr : it->second;
}

void OverlayPanel::DrawIcon(sf::RenderWindow& window, const std::string& name, const sf::Vector2f& at,
                            const sf::Color& colour) const
{
    sf::Sprite* icon = Icon(name);
    if (!icon)
        return;
    icon->setColor(colour);
    icon->setPosition(at);
    SparseSprite::DrawWhole(window, *icon);
}

} // namespace KV
