/*
 * Holds one sound buffer and the single player bound to it; loading fills the buffer before the
 * player is made, and unloading takes them down in reverse. Play scales the caller's volume by the
 * configured one and drops requests that follow the last start too closely. Because there is one
 * player per asset, a new start cuts off the old one instead of mixing with it.
 */
#include "Assets/SoundAsset.h"

#include "Classes/ConfigManager.h"

#include <algorithm>
#include <memory>

namespace KV
{

SoundAsset::SoundAsset(const std::string& filename) : TAsset<sf::SoundBuffer>(filename) {}

SoundAsset::~SoundAsset()
{
    UnloadAsset();
}

void SoundAsset::LoadAsset()
{
    if (mLoaded)
        return;
    mAsset = std::make_unique<sf::SoundBuffer>();
    Log("SoundAsset::LoadAsset() Loading asset with filename: " + mFilename);
    mLoaded = mAsset->loadFromFile(mFilename);
    if (mLoaded)
    {
        mSound = std::make_unique<sf::Sound>(*mAsset);
    }
    else
        ReportMissingAsset(pCore, "SoundAsset::LoadAsset() File missing, filename: ", mFilename, true);
}

void SoundAsset::UnloadAsset()
{
    if (!mLoaded)
        return;
    // The player goes first: it must never outlive the buffer it plays.
    if (mSound)
    {
        mSound->stop();
        mSound.reset();
    }
    mAsset.reset();
    mLoaded = false;
}

void SoundAsset::Play(float volume, float pitch)
{
    assert(mAsset != NULL && "SoundAsset::Play() Attempting to play unloaded sound");
    if (!mSound)
        return;
    const ConfigManager* config = pCore ? pCore->GetConfigManager() : nullptr;
    if (config && !config->GetBool("soundenabled"))
        return;
    // The clock restarts only when a sound really starts, so dropped requests do not delay the
    // next one. After a start at 0 ms, a request at 30 ms is dropped and one at 60 ms plays.
    if (mLastPlay.getElapsedTime().asMilliseconds() < kMinRestartMs)
        return;
    const double configured = config ? ToDouble(config->GetValue("soundvolume")) : 100.0;
    // Clamped before scaling: volume 50 with 150 configured gives 50 * 100 / 100 = 50.
    const double level = std::min(100.0, std::max(0.0, configured));
    mSound->setVolume(static_cast<float>(volume * level / 100.0));
    mSound->setPitch(pitch);
    mSound->setLoop(false);
    mSound->stop(); // a sound already playing starts again from the beginning
    mSound->play();
    mLastPlay.restart();
}

void SoundAsset::Stop()
{
    assert(mAsset != NULL && "SoundAsset::Stop() Attempting to stop unloaded sound");
    if (mSound)
        mSound->stop();
}

} // namespace KV
