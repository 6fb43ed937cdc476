// Starts the real game directly on the gameplay screen: mode, level and seed from the command
// line. Used by the end-to-end tests of the gameplay screen and by the frame-time run.
//
//   tilvan_harness [-nogpucheck] [--mode arcade|puzzle] [--level N] [--seed S]
//                  [--bench-level] [--new-save] [--frametime WARMUP RUN REPORT] [--hide ID]...
//                  [--antialiasing N] [--soak SECONDS]
//
// --level counts from 1 as the game shows it. --new-save starts a fresh save game in which
// both tutorials count as shown, as after a new game whose tutorials the player has seen. --bench-level plays
// an in-memory Arcade level with a crowded well and no time pressure instead of the level file's. --frametime
// turns the frame pacing off, plays automatically and writes frame-time figures to REPORT; --hide keeps a
// screen ("bg_arcade", "game_main") inactive during that run, to see what it costs, and
// --antialiasing recreates the window with another multisampling level than the game's, for the
// same reason. --soak plays on with restarts after every result for SECONDS at the game's own
// pacing, then ends the game (bench/soak.sh watches its memory meanwhile).
#include "Classes/Core.h"
#include "Classes/GameCore.h"
#include "Classes/ScreenManager.h"
#include "FrameProbe.h"
#include "SoakPlayer.h"
#include "screens/GameMain.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using namespace KV;

namespace
{

// Every cell of the lower six rows taken, no two neighbours alike: nothing explodes until the
// player adds to it.
LevelRecord CrowdedLevel()
{
    LevelRecord level;
    level.colourFlags = {1, 1, 1, 1};
    level.limit = 999;
    level.destroyCount = 9999;
    level.initialBoard.fill(kEmptyCell);
    level.spawnGrid.fill(kEmptyCell);
    for (int row = 5; row < kBoardRows; ++row)
        for (int column = 0; column < kBoardColumns; ++column)
            level.initialBoard[row * kBoardColumns + column] =
                static_cast<uint8_t>((column + 2 * (row % 2)) % 4);
    return level;
}

} // namespace

int main(int argc, char** argv)
{
    int mode = Arcade;
    int level = 1;
    uint32_t seed = 1;
    bool benchLevel = false;
    bool newSave = false;
    bool frametime = false;
    double warmup = 3.0, run = 20.0;
    std::string report = "frametime.txt";
    std::vector<std::string> hidden;
    int antialiasing = -1;
    double soakSeconds = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc)
            mode = std::string(argv[++i]) == "puzzle" ? Puzzle : Arcade;
        else if (a == "--level" && i + 1 < argc)
            level = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seed" && i + 1 < argc)
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--bench-level")
            benchLevel = true;
        else if (a == "--hide" && i + 1 < argc)
            hidden.push_back(argv[++i]);
        else if (a == "--antialiasing" && i + 1 < argc)
            antialiasing = std::atoi(argv[++i]);
        else if (a == "--soak" && i + 1 < argc)
            soakSeconds = std::atof(argv[++i]);
        else if (a == "--new-save")
            newSave = true;
        else if (a == "--frametime" && i + 3 < argc)
        {
            frametime = true;
            warmup = std::atof(argv[++i]);
            run = std::atof(argv[++i]);
            report = argv[++i];
        }
    }

    Core* core = new Core(argc, argv);
    core->mStartupHook = [&](Core& c)
    {
        c.mLog << "Harness: mode " << mode << ", level " << level << ", seed " << seed
               << (benchLevel ? ", crowded test level" : "") << std::endl;
        // Straight to the game: the start-up screen steps aside.
        c.mScreenManager->DeactivateScreen("preload_assets");
        c.mScreenManager->RemoveFocus(c.mScreenManager->GetScreen("preload_assets"));
        if (benchLevel)
            c.mGameCore->UseLevels({CrowdedLevel()}, {CrowdedLevel()});
        if (newSave)
        {
            c.mGameCore->ResetProgress();
            c.mGameCore->mSaveData->progress->tutorialArcadeShown = 1;
            c.mGameCore->mSaveData->progress->tutorialPuzzleShown = 1;
        }
        c.mGameCore->mGameMode = mode;
        c.mGameCore->mLevelIndex = level - 1;
        c.mScreenManager->ActivateScreen("game_main", true);
        auto* game = dynamic_cast<GameMain*>(c.mScreenManager->GetScreen("game_main"));
        if (game && game->mRandom)
        {
            // The same seed gives the same pieces for the same moves at the same moments.
            game->mRandom->seed(seed);
            game->Restart();
        }
        if (antialiasing >= 0)
        {
            c.mContextSettings.antialiasingLevel = static_cast<unsigned int>(antialiasing);
            c.ChangeVideoMode(c.mVideoMode, false);
        }
        if (frametime)
        {
            c.mFrameSleepMs = 0;
            c.mScreenManager->RegisterScreen(new FrameProbe(warmup, run, report, hidden), "frame_probe", true,
                                             false);
        }
        if (soakSeconds > 0.0)
            c.mScreenManager->RegisterScreen(new SoakPlayer(soakSeconds), "soak_player", true, false);
    };
    const int rc = core->Run();
    delete core;
    return rc;
}
