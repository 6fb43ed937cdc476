// Starts the real game directly on the gameplay screen: mode, level and seed from the command
// line. Used by the end-to-end tests of the gameplay screen and by the frame-time run.
//
//   tilvan_harness [-nogpucheck] [--mode arcade|puzzle] [--level N] [--seed S]
//                  [--bench-level] [--new-save] [--frametime WARMUP RUN REPORT] [--hide ID]...
//                  [--antialiasing N] [--scene game|pause|tutorial|fade|levelselect|mainmenu]
//                  [--still N1,N2,... PREFIX] [--pace] [--levels FILE] [--replay LINE --trace OUT]
//                  [--soak SECONDS] [--tutorials-due] [--unlocked N]
//
// --level counts from 1 as the game shows it. --new-save starts a fresh save game in which
// both tutorials count as shown, as after a new game whose tutorials the player has seen. --bench-level plays
// an in-memory Arcade level with a crowded well and no time pressure instead of the level file's. --frametime
// turns the frame pacing off, plays automatically and writes frame-time figures to REPORT; --hide keeps a
// screen ("bg_arcade", "game_main") inactive during that run, to see what it costs, and
// --antialiasing recreates the window with another multisampling level than the game's, for the
// same reason. --scene picks what the run shows: the gameplay screen (played automatically),
// the pause menu over it, the mode's tutorial picture over it, the gameplay screen under a screen-wide fade
// that starts again whenever it ends, the level selection or the main menu (both over the blue background).
// --still saves the frame drawn after N fixed updates as PREFIX + N + ".png", on a counted
// clock with fixed seeds, so that two builds can be compared picture by picture (the caches of
// slowly moving layers then catch up on every frame, so the frame does not depend on the ones
// before it). --pace keeps
// the game's own frame pacing during a frame-time run (fps and CPU as a player would see them).
// --levels plays from another level file than data/levels.dat. --replay plays a line
// recorded by tilvan_replay on the gameplay screen and writes its trace to OUT, then quits.
// --tutorials-due leaves both tutorials of the --new-save unseen, so the mode's tutorial opens
// at the start; --unlocked N opens the first N stages of both modes in it.
// --soak plays on with restarts after every result for SECONDS at the game's own
// pacing, then ends the game (bench/soak.sh watches its memory meanwhile).
#include "Classes/Core.h"
#include "Classes/GameCore.h"
#include "Classes/ScreenManager.h"
#include "Effects/BandCache.h"
#include "FrameProbe.h"
#include "ReplayLine.h"
#include "ReplayProbe.h"
#include "SoakPlayer.h"
#include "screens/GameMain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
    bool tutorialsDue = false;
    int unlocked = 0;
    bool frametime = false;
    double warmup = 3.0, run = 20.0;
    std::string report = "frametime.txt";
    std::vector<std::string> hidden;
    int antialiasing = -1;
    bool pace = false;
    FrameProbe::Options probe;
    std::string levels, replayLine, tracePath;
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
        else if (a == "--scene" && i + 1 < argc)
            probe.scene = argv[++i];
        else if (a == "--pace")
            pace = true;
        else if (a == "--still" && i + 2 < argc)
        {
            std::string list = argv[++i];
            for (size_t at = 0; at < list.size();)
            {
                const size_t comma = list.find(',', at);
                probe.stillUpdates.push_back(std::atoi(list.substr(at, comma - at).c_str()));
                at = comma == std::string::npos ? list.size() : comma + 1;
            }
            std::sort(probe.stillUpdates.begin(), probe.stillUpdates.end());
            probe.stillPrefix = argv[++i];
        }
        else if (a == "--levels" && i + 1 < argc)
            levels = argv[++i];
        else if (a == "--replay" && i + 1 < argc)
            replayLine = argv[++i];
        else if (a == "--trace" && i + 1 < argc)
            tracePath = argv[++i];
        else if (a == "--soak" && i + 1 < argc)
            soakSeconds = std::atof(argv[++i]);
        else if (a == "--new-save")
            newSave = true;
        else if (a == "--tutorials-due")
            tutorialsDue = true;
        else if (a == "--unlocked" && i + 1 < argc)
            unlocked = std::atoi(argv[++i]);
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
        c.GetScreenManager()->DeactivateScreen("preload_assets");
        c.GetScreenManager()->RemoveFocus(c.GetScreenManager()->GetScreen("preload_assets"));
        if (benchLevel)
            c.GetGameCore()->UseLevels({CrowdedLevel()}, {CrowdedLevel()});
        else // loaded before the level index is set: the first load starts at level 1
            c.GetGameCore()->LoadLevels(levels.empty() ? "data/levels.dat" : levels);
        if (newSave)
        {
            c.GetGameCore()->ResetProgress();
            Progress& progress = *c.GetGameCore()->mSaveData->progress;
            progress.tutorialArcadeShown = tutorialsDue ? 0 : 1;
            progress.tutorialPuzzleShown = tutorialsDue ? 0 : 1;
            if (unlocked > 0)
                progress.unlockedArcade = progress.unlockedPuzzle = static_cast<uint16_t>(unlocked - 1);
        }
        c.GetGameCore()->mGameMode = mode;
        c.GetGameCore()->mLevelIndex = level - 1;
        const std::string& scene = probe.scene;
        const bool menus = scene == "levelselect" || scene == "mainmenu";
        GameMain* game = nullptr;
        if (menus)
        {
            // As the preload screen hands over: the blue background, then the menu on top.
            if (!newSave && scene == "levelselect")
                c.GetGameCore()->ResetProgress();
            c.GetScreenManager()->ActivateScreen("bg_blue", false);
            c.GetScreenManager()->ActivateScreen(scene == "mainmenu" ? "menu_main" : "menu_levelselect", true);
        }
        else
        {
            // As the level selection starts a level: the menu backdrop goes first (and frees
            // its pictures), so the run holds what a player's game holds.
            c.GetScreenManager()->DeactivateScreen("bg_blue");
            c.GetScreenManager()->ActivateScreen("game_main", true);
            game = dynamic_cast<GameMain*>(c.GetScreenManager()->GetScreen("game_main"));
            if (game && game->Board())
            {
                // The same seed gives the same pieces for the same moves at the same moments.
                game->mRandom.seed(seed);
                game->RestartLevel();
            }
            if (scene == "pause" || scene == "tutorial")
            {
                c.GetScreenManager()->RemoveFocus(game);
                c.GetScreenManager()->ActivateScreen(scene == "pause" ? "game_pausemenu" : "game_tutorial",
                                                     true);
            }
        }
        if (antialiasing >= 0)
        {
            c.mContextSettings.antialiasingLevel = static_cast<unsigned int>(antialiasing);
            c.ChangeVideoMode(c.mVideoMode, false);
        }
        if (!replayLine.empty() && game)
        {
            std::ifstream in(replayLine);
            c.GetScreenManager()->RegisterScreen(
                std::unique_ptr<TScreen>(new ReplayProbe(game, replay::ReadLine(in), tracePath)),
                "replay_probe", true, false);
        }
        const bool still = !probe.stillUpdates.empty();
        if (frametime || still)
        {
            probe.warmup = warmup;
            probe.run = run;
            probe.reportPath = frametime ? report : std::string();
            probe.hidden = hidden;
            probe.repeatFade = scene == "fade";
            if (frametime && !pace)
                c.mFrameSleepMs = 0;
            auto frameProbe = std::make_unique<FrameProbe>(probe);
            FrameProbe* probeScreen = frameProbe.get();
            c.GetScreenManager()->RegisterScreen(std::move(frameProbe), "frame_probe", true, false);
            if (still)
            {
                probeScreen->FreezeTime();
                // A still shows the layers as drawn, not as a cache that lags a little behind.
                BandCache::CatchUpEveryFrame(true);
            }
        }
        if (soakSeconds > 0.0)
            c.GetScreenManager()->RegisterScreen(std::make_unique<SoakPlayer>(soakSeconds), "soak_player", true,
                                                 false);
    };
    const int rc = core->Run();
    delete core;
    return rc;
}
