/*
 * Holds what the screens share: placing the layout in the window, shadowed text, a fade and the
 * loading display. A fade is begun in one direction, then stepped by UpdateFade until it posts its
 * done message. StartLoading either loads and activates at once or hands LoadContent to a thread;
 * DrawLoadingScreen then shows the progress from the shared counters and ends the loading state
 * once mLoadDone is seen.
 */
#include "Interfaces/TScreen.h"

#include "Classes/Core.h"

#include "Classes/AssetManager.h"
#include "Effects/LinearPath.h"

#include <algorithm>
#include <cmath>

namespace KV
{

TScreen::~TScreen()
{
    // A loader still running would write into a dead screen: wait for it first.
    if (mLoadThread)
    {
        mLoadThread->wait();
        mLoadThread.reset();
    }
    mCore = nullptr;
    mScreenManager = nullptr;
    mAssetManager = nullptr;
    mParticleManager = nullptr;
    mInputManager = nullptr;
    mConfigManager = nullptr;
    mMessages = nullptr;
    mMusicPlayer = nullptr;
    mGameCore = nullptr;
}

sf::Vector2f TScreen::LayoutToWindow(const sf::Vector2f& point) const
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    // Unsigned differences: every supported window is at least 1024 x 720.
    const uint32_t dx = (size.x - 1024u) / 2u;
    // Integer halving keeps the offset on whole pixels: a 1281 x 801 window gives 128 and 40.
    const uint32_t dy = (size.y - 720u) / 2u;
    return {point.x + static_cast<float>(dx), point.y + static_cast<float>(dy)};
}

void TScreen::DrawShadowText(const sf::Font& font, const std::string& text, const TextParams& params)
{
    for (const sf::Text& label : ShadowTextLabels(font, text, params))
        LinearPath::DrawText(mCore->mWindow, label);
}

std::array<sf::Text, 2> TScreen::ShadowTextLabels(const sf::Font& font, const std::string& text,
                                                  const TextParams& params)
{
    sf::Text label(sf::String(text, std::locale()), font, params.size);
    if (params.bold)
        label.setStyle(sf::Text::Bold);
    // Measured after the bold style is set, since bold changes the extent; local bounds ignore
    // rotation and position.
    const sf::FloatRect bounds = label.getLocalBounds();
    label.setRotation(params.rotation);
    label.setOrigin((bounds.left + bounds.width) * params.originX, (bounds.top + bounds.height) * params.originY);

    std::array<sf::Text, 2> labels{label, label};
    // Taking off bounds.left and bounds.top puts the visible edge of unrotated text at the given
    // point when the anchor is 0.
    labels[0].setPosition(params.x + params.shadowOffset - bounds.left,
                          params.y + params.shadowOffset - bounds.top);
    labels[0].setFillColor(params.shadowColor);
    labels[1].setPosition(params.x - bounds.left, params.y - bounds.top);
    labels[1].setFillColor(params.color);
    return labels;
}

void TScreen::BeginFadeIn()
{
    mFadeValue = 0.f;
    mFadeAlpha = 0.f;
    mFadeDirection = 1;
    mFading = true;
}

void TScreen::BeginFadeOut()
{
    // A fade-in cut short turns round where it is; jumping to full view first would flash.
    if (!(mFading && mFadeDirection > 0))
        mFadeValue = 100.f;
    mFadeAlpha = mFadeValue / 100.f;
    mFadeDirection = -1;
    mFading = true;
}

// One step of the running fade. Call it only while mFading is set: a call after the end would post
// the done message again.
void TScreen::UpdateFade()
{
    if (mFadeDirection > 0)
    {
        // Covers 1/25 of what is left, so the first step from 0 is 4; below 17.5 left the minimum
        // of 0.7 takes over, or 100 would only be approached.
        mFadeValue += std::max((100.f - mFadeValue) / 25.f, 0.7f);
        if (mFadeValue >= 100.f)
        {
            mFadeValue = 100.f;
            mFading = false;
            mMessages->push_back(ScreenFadeInDone);
        }
    }
    else
    {
        // The same easing downwards: about -4.5 from 100, and a steady -0.7 below 15.4, which
        // carries the value past 0.
        mFadeValue += std::min((0.f - mFadeValue) / 22.f, -0.7f);
        if (mFadeValue < 0.f)
        {
            mFadeValue = 0.f;
            mFading = false;
            mMessages->push_back(ScreenFadeOutDone);
        }
    }
    mFadeAlpha = mFadeValue / 100.f;
}

void TScreen::StartLoading()
{
    mProgress = 0.f;
    mItemsLoaded = 0;
    mShownProgress = 0.f;
    if (!mLoadInBackground || !mCore->mBackgroundLoading)
    {
        LoadContent();
        OnActivate();
        return;
    }
    if (mAssetManager)
    {
        mLoadingText = mAssetManager->LoadTexture("loadingText", "loading.png", false)->GetSprite(false);
        mLoadingText->setOrigin(175.f, 0.f);
        mLoadingHexagon = mAssetManager->LoadTexture("loadingHexagon", "loading_hexa.png", true)->GetSprite(false);
        mLoadingHexagon->setOrigin(65.5f, 75.f);
        const sf::Vector2u size = mCore->mWindow.getSize();
        mLoadingHexagon->setPosition(size.x / 2.f, size.y / 2.f);
    }
    mCore->mLoadingScreenShown = true;
    mLoading = true;
    // Cleared before the launch, so that a loader finishing quickly cannot have its mark wiped
    // out.
    mLoadDone = false;
    mCore->StartScreenFade(0.f, 1.f, 1.f);
    mLoadThread = std::make_unique<sf::Thread>(&TScreen::LoadContent, this);
    mLoadThread->launch();
}

void TScreen::DrawLoadingScreen()
{
    // With nothing to count, show the indicator as complete rather than dividing by zero.
    mProgress = mItemsTotal > 0 ? static_cast<float>(mItemsLoaded) / static_cast<float>(mItemsTotal) : 1.f;
    // Closes a tenth of the gap on each call, so jumps in the count look smooth: from 0 towards 1
    // it shows 0.1, then 0.19.
    mShownProgress += (mProgress - mShownProgress) / 10.f;
    const float p = mShownProgress;

    if (mLoadingHexagon)
    {
        // The first copy keeps its size and lies under the other two, which grow with p. The
        // middle one's extra factor exceeds 1 only above p = 0.75 and brings it to about 1.2 at p
        // = 1.
        const float scales[3] = {1.2f, 0.77f * p * std::max((p + 0.25f) * (p + 0.25f), 1.f), 0.87f * p * p};
        const float tints[3][3] = {{180 * 0.7f * p, 250 * 0.7f * p, 75 * 0.7f * p},
                                   {180 * p, 250 * p, 75 * p},
                                   {230 * p, 255 * p, 193 * p}};
        for (int i = 0; i < 3; ++i)
        {
            mLoadingHexagon->setScale(scales[i], scales[i]);
            mLoadingHexagon->setRotation(15.f * (i + 1) * mTime + 45.f * (i + 1));
            mLoadingHexagon->setColor(sf::Color(static_cast<sf::Uint8>(tints[i][0]),
                                                static_cast<sf::Uint8>(tints[i][1]),
                                                static_cast<sf::Uint8>(tints[i][2]), 255));
            mCore->mWindow.draw(*mLoadingHexagon);
        }
    }
    if (mLoadingText)
    {
        const sf::Vector2u size = mCore->mWindow.getSize();
        const float y = size.y / 2.f + 150.f - 2.f * std::sin(mTime / 25.f);
        // Splits the text at the progress: with p = 0.5, a is 175, so the white part covers 0 to
        // 173 and the grey part starts at 177, moved right by as much to stay in line.
        const float a = p * 350.f;
        mLoadingText->setTextureRect(sf::IntRect(0, 0, static_cast<int>(a - 2.f), 43));
        mLoadingText->setPosition(size.x / 2.f + 20.f, y);
        mLoadingText->setColor(sf::Color::White);
        mCore->mWindow.draw(*mLoadingText);
        mLoadingText->setTextureRect(sf::IntRect(static_cast<int>(a + 2.f), 0, static_cast<int>(352.f - a), 43));
        mLoadingText->setPosition(size.x / 2.f + 20.f + a + 2.f, y);
        mLoadingText->setColor(sf::Color(60, 60, 60, 255));
        mCore->mWindow.draw(*mLoadingText);
    }
    // Decided by the loader's mark alone, after drawing; the eased progress may still be short of
    // full.
    if (mLoadDone)
    {
        mLoading = false;
        mCore->mLoadingScreenShown = false;
    }
}

} // namespace KV
