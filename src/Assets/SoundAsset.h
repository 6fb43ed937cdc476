#pragma once

#include "Interfaces/TAsset.h"

#include <SFML/Audio.hpp>
#include <SFML/System/Clock.hpp>

#include <memory>

namespace KV
{

// A short sound effect read whole from a file on disk (such as "data/menuClick.wav").
class SoundAsset : public TAsset<sf::SoundBuffer>
{
public:
    // The same sound never restarts more often than this, so a burst of identical requests
    // in one moment (ten blocks landing together) does not stack into noise.
    static constexpr sf::Int32 kMinRestartMs = 50;

    explicit SoundAsset(const std::string& filename);
    ~SoundAsset() override;

    void LoadAsset() override;
    void UnloadAsset() override;

    // volume: percent of the configured "soundvolume"; pitch: pitch factor.
    void Play(float volume, float pitch);
    void Stop();

    // The player bound to the buffer; exists only while loaded.
    std::unique_ptr<sf::Sound> mSound;
    // Time since the sound last started (or since the asset was created).
    sf::Clock mLastPlay;
};

} // namespace KV
