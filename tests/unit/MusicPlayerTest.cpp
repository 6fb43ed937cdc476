// The music player's playlist rules: in order, shuffled without repeats, a paused or stopped
// track replaced at the next frame, and the music switch respected. Runs on real streamed
// tracks with OpenAL's null device.
#include "Classes/MusicPlayer.h"
#include "Classes/AssetManager.h"
#include "Classes/ConfigManager.h"
#include "Classes/Core.h"
#include "TestSupport.h"

#include <SFML/Audio.hpp>
#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace KV;

namespace
{

// Five seconds of a tone: long enough that no track ends by itself during a test.
void WriteTrack(const std::string& path)
{
    const unsigned rate = 22050;
    std::vector<sf::Int16> samples(rate * 5);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<sf::Int16>(6000 * std::sin(i * 0.03));
    sf::OutputSoundFile file;
    ASSERT_TRUE(file.openFromFile(path, rate, 1));
    file.write(samples.data(), samples.size());
}

struct MusicFixture : ::testing::Test
{
    test::ScratchDir dir;
    Core core{0, nullptr};
    MusicPlayer* player = nullptr;

    MusicFixture()
    {
        core.Adopt(std::make_unique<ConfigManager>());
        core.GetConfigManager()->Init(&core);
        core.GetConfigManager()->SetValue("musicenabled", "1");
        core.GetConfigManager()->SetValue("musicvolume", "50");
        core.Adopt(std::make_unique<AssetManager>());
        core.GetAssetManager()->Init(&core);
        player = new MusicPlayer(&core);
    }
    ~MusicFixture() override { delete player; }
    // Loads `count` tracks as "music_s1".. and puts them on the playlist in that order.
    void Tracks(int count)
    {
        boost::filesystem::create_directory("data");
        for (int i = 1; i <= count; ++i)
        {
            const std::string file = "data/music" + std::to_string(i) + ".ogg";
            WriteTrack(file);
            const std::string key = "music_s" + std::to_string(i);
            ASSERT_TRUE(core.GetAssetManager()->LoadMusic(key, file)->mLoaded);
            player->mPlaylist.push_back(key);
        }
    }
    sf::Music& Track(int index)
    {
        return *core.GetAssetManager()->GetMusic(player->mPlaylist[index])->mAsset;
    }
    // The current track ends; the next frame's Update moves on.
    void EndCurrentAndUpdate()
    {
        player->StopCurrent();
        player->Update();
    }
};

} // namespace

TEST_F(MusicFixture, WithoutShuffleTheOrderIsOneTwoThreeOneTwo)
{
    Tracks(3);
    player->PlayCurrent();
    EXPECT_EQ(Track(0).getStatus(), sf::Music::Playing);
    player->Update(); // playing: nothing changes
    EXPECT_EQ(player->mCurrent, 0);

    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
    {
        EndCurrentAndUpdate();
        order.push_back(player->mCurrent);
        EXPECT_EQ(Track(player->mCurrent).getStatus(), sf::Music::Playing);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(MusicFixture, ShuffleNeverRepeatsTheTrackJustPlayedAndReachesEveryOther)
{
    Tracks(3);
    player->mShuffle = true;
    player->PlayCurrent();
    std::set<int> seen;
    for (int i = 0; i < 60; ++i)
    {
        const int before = player->mCurrent;
        EndCurrentAndUpdate();
        ASSERT_NE(player->mCurrent, before) << "after change " << i;
        ASSERT_GE(player->mCurrent, 0);
        ASSERT_LT(player->mCurrent, 3);
        seen.insert(player->mCurrent);
        EXPECT_EQ(Track(player->mCurrent).getStatus(), sf::Music::Playing);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(MusicFixture, ShuffleWithOneTrackStartsThatTrackAgain)
{
    Tracks(1);
    player->mShuffle = true;
    player->PlayCurrent();
    EndCurrentAndUpdate();
    EXPECT_EQ(player->mCurrent, 0);
    EXPECT_EQ(Track(0).getStatus(), sf::Music::Playing);
}

TEST_F(MusicFixture, APausedTrackIsReplacedAtTheNextFrameWhileMusicIsOn)
{
    Tracks(2);
    player->PlayCurrent();
    player->PauseCurrent();
    EXPECT_EQ(player->CurrentStatus(), sf::Music::Paused);
    player->Update();
    EXPECT_EQ(player->mCurrent, 1);
    EXPECT_EQ(Track(1).getStatus(), sf::Music::Playing);
    EXPECT_EQ(Track(0).getStatus(), sf::Music::Paused); // left where it was
}

TEST_F(MusicFixture, MusicSwitchedOffPlaysNothingAndLeavesTheTrackAlone)
{
    Tracks(2);
    core.GetConfigManager()->SetValue("musicenabled", "0");
    player->PlayCurrent();
    EXPECT_EQ(player->CurrentStatus(), sf::Music::Stopped);
    for (int i = 0; i < 3; ++i)
        player->Update();
    EXPECT_EQ(player->mCurrent, 0);

    // Switched on again: the first frame finds nothing playing and moves on.
    core.GetConfigManager()->SetValue("musicenabled", "1");
    player->Update();
    EXPECT_EQ(player->mCurrent, 1);
    EXPECT_EQ(Track(1).getStatus(), sf::Music::Playing);
}

TEST_F(MusicFixture, EmptyPlaylistOrUnknownKeyDoesNothing)
{
    player->Update();
    player->NextTrack();
    player->PlayCurrent();
    player->StopCurrent();
    EXPECT_EQ(player->mCurrent, 0);
    EXPECT_EQ(player->CurrentStatus(), sf::Music::Stopped);

    // A key that names no loaded track: the player keeps turning, nothing crashes.
    player->mPlaylist = {"music_none", "music_other"};
    player->Update();
    EXPECT_EQ(player->mCurrent, 1);
    EXPECT_EQ(player->CurrentStatus(), sf::Music::Stopped);
}
