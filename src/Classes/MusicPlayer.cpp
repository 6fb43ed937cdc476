/*
 * Plays a list of music keys by asking the asset manager for the track at mCurrent whenever it is
 * needed. Update polls that track's status and calls NextTrack once it is no longer playing;
 * NextTrack picks the new index and starts it.
 */
#include "Classes/MusicPlayer.h"

#include "Classes/AssetManager.h"
#include "Classes/ConfigManager.h"
#include "Classes/Core.h"

#include <ctime>

namespace KV
{

MusicPlayer::MusicPlayer(Core* ptrCore) : mRandom(static_cast<uint32_t>(std::time(nullptr))), mCore(ptrCore)
{
}

// The tracks belong to the asset manager: leaving does not stop the music.
MusicPlayer::~MusicPlayer() = default;

MusicAsset* MusicPlayer::CurrentTrack() const
{
    if (mPlaylist.empty() || !mCore || !mCore->GetAssetManager())
        return nullptr;
    if (mCurrent < 0 || mCurrent >= static_cast<int32_t>(mPlaylist.size()))
        return nullptr;
    MusicAsset* track = mCore->GetAssetManager()->GetMusic(mPlaylist[static_cast<size_t>(mCurrent)]);
    // A key that names no loaded track plays nothing rather than crashing.
    return track && track->mAsset ? track : nullptr;
}

void MusicPlayer::PlayCurrent()
{
    if (MusicAsset* track = CurrentTrack())
        track->Play(100.f, 1.f);
}

void MusicPlayer::StopCurrent()
{
    if (MusicAsset* track = CurrentTrack())
        track->Stop();
}

void MusicPlayer::PauseCurrent()
{
    if (MusicAsset* track = CurrentTrack())
        track->Pause();
}

sf::SoundSource::Status MusicPlayer::CurrentStatus() const
{
    const MusicAsset* track = CurrentTrack();
    return track ? track->mAsset->getStatus() : sf::SoundSource::Stopped;
}

void MusicPlayer::Update()
{
    if (mPlaylist.empty())
        return;
    // With music switched off the list just stops advancing; a track already playing is not
    // stopped here.
    if (mCore && mCore->GetConfigManager() && !mCore->GetConfigManager()->GetBool("musicenabled"))
        return;
    // Paused also differs from Playing, so a paused track gives way to the next one here.
    if (CurrentStatus() != sf::SoundSource::Playing)
        NextTrack();
}

void MusicPlayer::NextTrack()
{
    if (mPlaylist.empty())
        return;
    // In order, the index wraps: with three tracks, 2 is followed by 0.
    if (mShuffle)
        PickRandomTrack();
    else
        mCurrent = (mCurrent + 1) % static_cast<int32_t>(mPlaylist.size());
    PlayCurrent();
}

void MusicPlayer::PickRandomTrack()
{
    const int32_t count = static_cast<int32_t>(mPlaylist.size());
    // With a single track the loop below could never find a different index.
    if (count < 2)
        return;
    std::uniform_int_distribution<int32_t> pick(0, count - 1);
    int32_t next = pick(mRandom);
    while (next == mCurrent)
        next = pick(mRandom);
    mCurrent = next;
}

} // namespace KV
