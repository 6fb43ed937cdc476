#pragma once

#include "Interfaces/TAsset.h"

#include <SFML/Audio/Music.hpp>

namespace KV
{

// A music track streamed from a file on disk (such as "data/music1.ogg") while it plays.
class MusicAsset : public TAsset<sf::Music>
{
public:
    explicit MusicAsset(const std::string& filename);
    ~MusicAsset() override;

    void LoadAsset() override;
    void UnloadAsset() override;

    // volume: percent of the configured "musicvolume"; pitch: pitch factor. The track plays
    // once (the music player moves on to the next); a paused track resumes where it stopped.
    void Play(float volume, float pitch);
    void Stop();
    void Pause();
};

} // namespace KV
