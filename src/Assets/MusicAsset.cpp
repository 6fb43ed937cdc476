#include "Assets/MusicAsset.h"

#include "Classes/ConfigManager.h"

#include <algorithm>
#include <memory>

namespace KV
{

MusicAsset::MusicAsset(const std::string& filename) : TAsset<sf::Music>(filename) {}

MusicAsset::~MusicAsset()
{
    UnloadAsset();
}

void MusicAsset::LoadAsset()
{
    if (mLoaded)
        return;
    mAsset = std::make_unique<sf::Music>();
    Log("MusicAsset::LoadAsset() Loading asset with filename: " + mFilename);
    mLoaded = mAsset->openFromFile(mFilename);
    // Missing music gets no error box: it only logs and ends the game.
    if (!mLoaded)
        ReportMissingAsset(pCore, "MusicAsset::LoadAsset() File missing, filename: ", mFilename, false);
}

void MusicAsset::UnloadAsset()
{
    if (!mLoaded)
        return;
    mAsset->stop(); // the stream thread must be done before the stream goes away
    mAsset.reset();
    mLoaded = false;
}

void MusicAsset::Play(float volume, float pitch)
{
    assert(mAsset != NULL && "MusicAsset::Play() Attempting to play unloaded sound");
    const ConfigManager* config = pCore ? pCore->GetConfigManager() : nullptr;
    if (config && !config->GetBool("musicenabled"))
        return;
    if (!mLoaded)
        return; // a track that failed to open has nothing to stream
    const double configured = config ? ToDouble(config->GetValue("musicvolume")) : 100.0;
    const double level = std::min(100.0, std::max(0.0, configured));
    mAsset->setVolume(static_cast<float>(volume * level / 100.0));
    mAsset->setPitch(pitch);
    mAsset->setLoop(false);
    mAsset->play();
}

void MusicAsset::Stop()
{
    assert(mAsset != NULL && "MusicAsset::Stop() Attempting to stop unloaded sound");
    mAsset->stop();
}

void MusicAsset::Pause()
{
    assert(mAsset != NULL && "MusicAsset::Pause() Attempting to pause unloaded sound");
    mAsset->pause();
}

} // namespace KV
