#pragma once

#include <SFML/Audio/SoundSource.hpp>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace KV
{

class Core;
class MusicAsset;

// The background music: a playlist of music asset keys played one after another, in order or
// shuffled (never the same track twice in a row). The main loop calls Update once per frame.
class MusicPlayer
{
public:
    explicit MusicPlayer(Core* ptrCore);
    virtual ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    void PlayCurrent();
    void StopCurrent();
    void PauseCurrent();
    // Stopped when the list is empty or the current key names no loaded track.
    sf::SoundSource::Status CurrentStatus() const;
    void Update();
    void NextTrack();

    std::vector<std::string> mPlaylist;
    std::mt19937 mRandom;
    int32_t mCurrent = 0;
    Core* mCore;
    bool mShuffle = false;

private:
    void PickRandomTrack();
    MusicAsset* CurrentTrack() const;
};

} // namespace KV
