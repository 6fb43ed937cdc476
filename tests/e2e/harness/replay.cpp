// The headless half of the equality test: plays a level on the rules alone (GameBoard inside a
// LevelSimulation, no window, no screen) and writes the line it played and its trace. The
// harness then plays the same line on the gameplay screen (--replay) and writes its own trace;
// the two must be identical.
//
//   tilvan_replay --levels FILE --mode arcade|puzzle --level N --seed S --line OUT --trace OUT
//
// Puzzle levels are played with the solver's moves, Arcade levels by the scripted player. On
// standard output: the number of moves, the result, and the blocks that died by kind.
#include "GameClasses/ArcadePlayer.h"
#include "GameClasses/PuzzleSolver.h"
#include "ReplayLine.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

using namespace KV;

int main(int argc, char** argv)
{
    std::string levels, linePath, tracePath;
    int mode = Arcade;
    int level = 1;
    uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string a = argv[i];
        const std::string v = argv[i + 1];
        if (a == "--levels")
            levels = v;
        else if (a == "--mode")
            mode = v == "puzzle" ? Puzzle : Arcade;
        else if (a == "--level")
            level = std::atoi(v.c_str());
        else if (a == "--seed")
            seed = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
        else if (a == "--line")
            linePath = v;
        else if (a == "--trace")
            tracePath = v;
    }
    GameModel model;
    model.LoadLevels(levels);
    const LevelRecord* record = model.GetLevel(mode, level - 1);
    if (!record || linePath.empty() || tracePath.empty())
    {
        std::cerr << "usage: tilvan_replay --levels FILE --mode arcade|puzzle --level N --seed S --line OUT "
                     "--trace OUT (no such level?)\n";
        return 2;
    }

    std::vector<PlayerMove> line;
    if (mode == Puzzle)
    {
        const PuzzleSolver::Result solved = PuzzleSolver::Solve(*record);
        if (!solved.solvable)
        {
            std::cerr << "puzzle level " << level << " has no solution\n";
            return 1;
        }
        line = solved.solution;
    }
    else
        line = ArcadePlayer::Play(*record, seed).line;
    std::ofstream lineOut(linePath);
    replay::WriteLine(lineOut, line);

    // The line played again from the start, traced after every drop.
    std::ofstream trace(tracePath);
    int deaths[5] = {};
    LevelSimulation sim(*record, mode, seed);
    auto note = [&](const std::string& tag)
    {
        trace << replay::Trace(tag, sim.mUpdates, sim.mBoard, sim.mModel, sim.mRandom) << '\n';
        for (const BoardEvent& e : sim.mBoard.TakeEvents())
            if (e.mType == BoardEventType::BlockDied && e.mKind >= 0 && e.mKind < 5)
                ++deaths[e.mKind];
    };
    sim.Settle();
    note("start");
    for (size_t k = 0; k < line.size(); ++k)
    {
        const std::string tag = "drop " + std::to_string(k + 1);
        note(sim.Play(line[k]) ? tag : tag + " refused");
    }
    if (sim.mBoard.mResult == 0)
    {
        sim.Settle();
        note("end");
    }
    std::cout << "moves " << line.size() << " result " << sim.mBoard.mResult << " updates " << sim.mUpdates
              << " deaths colour " << deaths[Colour] << " fragile " << deaths[Fragile] << " rowclear "
              << deaths[RowClear] << " bomb " << deaths[Bomb] << std::endl;
    return 0;
}
