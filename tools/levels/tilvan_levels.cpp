// The level tool: turns the editable level sources into data/levels.dat and refuses levels
// that are broken, unsolvable or unwinnable.
//
//   tilvan_levels build --out FILE [--stats FILE] [--goals FILE] [--count-lines] SOURCE...
//                                              check every level (syntax, limits, Puzzle solver,
//                                              Arcade scripted player) and write FILE; --stats
//                                              writes what was measured per level (tab-separated);
//                                              --goals the Arcade stages' star goals;
//                                              --count-lines counts each Puzzle's winning lines
//                                              (up to 1000)
//   tilvan_levels check SOURCE...              syntax and limits only, no play
//   tilvan_levels solve SOURCE...              print each Puzzle level's solution
//   tilvan_levels decompile FILE               print a levels.dat as source text
//   tilvan_levels generate-puzzle SEED MOVES COLOURS COUNT EXTRAS SPECIAL%
//                                              propose Puzzle levels (a designer's helper)
//   tilvan_levels generate-backwards SEED MOVES COLOURS COUNT MAXLINES [MAXPOSITIONS [MAXBLOCKS]] [own-decoys] [verbose] [spare=N]
//                                              propose long Puzzle levels built backwards from
//                                              a line of drops
#include "BackwardGenerator.h"
#include "GameClasses/ArcadePlayer.h"
#include "GameClasses/HumanPlayer.h"
#include "GameClasses/LevelSource.h"
#include "GameClasses/PuzzleSolver.h"
#include "GameClasses/StarGoals.h"
#include "Platform/AtomicFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace KV;

namespace
{
const uint32_t kArcadeSeeds[] = {1, 2, 3, 4, 5};
// The slower, imperfect player tries each Arcade level with these seeds.
const uint32_t kHumanSeeds[] = {1, 2, 3, 4, 5, 6, 7, 8};

// One line per level of what the proof measured, for the difficulty chart (--stats FILE).
std::string gStats;
// The Arcade stages' star goals, from the scripted player's margins (--goals FILE).
StarGoals gGoals;

int Usage()
{
    std::cerr << "usage: tilvan_levels build --out FILE SOURCE... | check SOURCE... | solve SOURCE... | "
                 "decompile FILE\n";
    return 2;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool LoadSources(const std::vector<std::string>& paths, std::vector<SourceLevel>& levels)
{
    std::vector<std::string> errors;
    bool ok = true;
    for (const auto& p : paths)
        ok = LevelSource::ParseFile(p, levels, errors) && ok;
    for (const auto& l : levels)
        ok = LevelSource::Validate(l, errors) && ok;
    for (const auto& e : errors)
        std::cerr << e << "\n";
    return ok;
}

// The Puzzle level may leave some slack, but not so much that it is a walk-over.
int AllowedSlack(int limit)
{
    return limit / 3;
}

// Counting every winning line costs about three times the proof itself, so the build proves
// and the chart and designers (--count-lines, solve) count.
constexpr long kLineCap = 1000;
bool gCountLines = false;

bool CheckPuzzle(const SourceLevel& l, bool verbose)
{
    const auto start = std::chrono::steady_clock::now();
    PuzzleSolver::Options options;
    options.lineCap = gCountLines ? kLineCap : 1;
    const PuzzleSolver::Result r = PuzzleSolver::Solve(l.mRecord, options);
    const int limit = l.mRecord.limit;
    const std::string where = l.mFile + ":" + std::to_string(l.mLine) + ": puzzle level '" + l.mName + "'";
    const std::string lines =
        !gCountLines ? "-" : std::to_string(r.winningLines) + (r.linesCapped ? "+" : "");
    std::printf("  puzzle %-28s moves %2d  fewest clearing %2d  lines %5s  positions %8ld  %.2fs  %s\n",
                l.mName.c_str(), limit, r.fewestMoves, lines.c_str(), r.positions, Seconds(start),
                verbose ? Describe(r.solution).c_str() : "");
    gStats += "puzzle\t" + l.mName + "\t" + std::to_string(limit) + "\t" + std::to_string(r.fewestMoves) +
              "\t" + lines + "\t" + std::to_string(r.positions) + "\t" + std::to_string(Seconds(start)) +
              "\n";
    if (!r.solvable)
    {
        std::cerr << where << " cannot be won in its " << limit << " moves\n";
        return false;
    }
    if (!PuzzleSolver::Replay(l.mRecord, r.solution))
    {
        std::cerr << where << " solution " << Describe(r.solution) << " does not replay to a win\n";
        return false;
    }
    if (r.fewestMoves < limit - AllowedSlack(limit))
    {
        std::cerr << where << " can be cleared in " << r.fewestMoves << " of its " << limit
                  << " moves; give it at most " << r.fewestMoves + AllowedSlack(r.fewestMoves) << "\n";
        return false;
    }
    return true;
}

bool CheckArcade(const SourceLevel& l)
{
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    const int limit = l.mRecord.limit;
    std::string margins;
    double marginSum = 0;
    for (uint32_t seed : kArcadeSeeds)
    {
        const ArcadePlayer::Result r = ArcadePlayer::Play(l.mRecord, seed);
        margins +=
            (margins.empty() ? "" : " ") +
            (r.won ? std::to_string(r.timeLeft) + "s" : "lost(" + std::to_string(r.destroyLeft) + " left)");
        if (!r.won)
            ok = false;
        else
            marginSum += 100.0 * r.timeLeft / limit;
    }
    const double meanMargin = marginSum / std::size(kArcadeSeeds);
    const ArcadeStarGoal goal = StarGoals::FromScriptedMargin(meanMargin * limit / 100.0);
    gGoals.mArcade[static_cast<int>(gGoals.mArcade.size())] = goal;
    int humanWins = 0;
    for (uint32_t seed : kHumanSeeds)
        humanWins += HumanPlayer::Play(l.mRecord, seed).won ? 1 : 0;
    const double humanRate = 100.0 * humanWins / std::size(kHumanSeeds);
    std::printf(
        "  arcade %-28s time %3d  destroy %3d  margins %-26s mean %3.0f%%  human wins %3.0f%%  stars %2ds %2ds  %.2fs\n",
        l.mName.c_str(), limit, l.mRecord.destroyCount, margins.c_str(), meanMargin, humanRate, goal.three,
        goal.two, Seconds(start));
    gStats += "arcade\t" + l.mName + "\t" + std::to_string(limit) + "\t" +
              std::to_string(l.mRecord.destroyCount) + "\t" + std::to_string(meanMargin) + "\t" +
              std::to_string(humanRate) + "\t" + margins + "\n";
    if (!ok)
        std::cerr << l.mFile << ":" << l.mLine << ": arcade level '" << l.mName
                  << "' is not won in its time by the scripted player (" << margins << ")\n";
    return ok;
}

// Proposes Puzzle levels: random wells whose colour counts add up to whole groups with the
// scripted pieces, kept only when the solver finds that they need exactly their moves. A
// designer's helper; the levels it prints are edited and shipped as sources.
int GeneratePuzzles(uint32_t seed, int moves, int colours, int count, int extras, int specialPercent,
                    bool tight, long maxLines)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<SourceLevel> found;
    long tries = 0;
    while (static_cast<int>(found.size()) < count && tries < 20000)
    {
        ++tries;
        LevelRecord r;
        r.limit = static_cast<int16_t>(moves);
        r.initialBoard.fill(kEmptyCell);
        r.spawnGrid.fill(kEmptyCell);
        // Pieces: the preview row and the queue entries the moves use.
        std::vector<int> pieces;
        for (int i = 0; i < 6 + 2 * moves; ++i)
            pieces.push_back(pick(0, colours - 1));
        std::vector<int> types = pieces;
        for (auto& t : types)
            if (pick(0, 99) < specialPercent)
                t = pick(0, 2) == 0 ? TypeRowClear : TypeRedBomb + t;
        for (int i = 0; i < 6 + 2 * moves; ++i)
            r.spawnGrid[LevelSource::SpawnCellOfPiece(i)] = static_cast<uint8_t>(types[i]);
        // Board blocks: per colour, enough to make the likely dropped pieces into groups.
        std::vector<int> colourCount(colours, 0);
        for (int i = 0; i < 2 * moves; ++i)
            colourCount[pieces[6 + i]]++;
        for (int c = 0; c < 6; ++c)
            colourCount[pieces[c]]++;
        std::vector<int> blocks;
        for (int k = 0; k < colours; ++k)
        {
            // Tight: the well and every piece of a colour add up to whole groups, so a piece
            // put in the wrong place strands its colour and the search gives up on it early.
            const int want = colourCount[k] == 0 ? 0
                             : tight ? (4 - colourCount[k] % 4) % 4 + (colourCount[k] % 4 == 0 ? 4 : 0)
                                     : std::max(4 - colourCount[k] / 2, 1) + pick(0, 2);
            for (int i = 0; i < want; ++i)
                blocks.push_back(k);
        }
        for (int i = 0; i < extras; ++i)
            blocks.push_back(pick(0, 3) == 0 ? TypeMetal : TypeFragile);
        std::shuffle(blocks.begin(), blocks.end(), rng);
        int heights[6] = {};
        bool fits = true;
        for (int t : blocks)
        {
            const int c = pick(0, 5);
            if (heights[c] >= 6)
            {
                fits = false;
                break;
            }
            r.initialBoard[(10 - heights[c]) * 6 + c] = static_cast<uint8_t>(t);
            heights[c]++;
        }
        if (!fits)
            continue;
        for (int k = 0; k < colours; ++k)
            r.colourFlags[k] = 1;
        SourceLevel level{r, Puzzle, "generated", "generated", 0};
        std::vector<std::string> errors;
        if (!LevelSource::Validate(level, errors))
            continue;
        PuzzleSolver::Options quick;
        quick.lineCap = 1;
        if (!PuzzleSolver::Solve(r, quick).solvable)
            continue;
        PuzzleSolver::Options counting;
        counting.lineCap = maxLines + 1;
        const PuzzleSolver::Result result = PuzzleSolver::Solve(r, counting);
        if (!result.solvable || result.fewestMoves != moves || result.winningLines > maxLines)
            continue;
        level.mName = "g" + std::to_string(seed) + "-" + std::to_string(tries) + " positions " +
                      std::to_string(result.positions) + " lines " + std::to_string(result.winningLines) +
                      " solution " + Describe(result.solution);
        found.push_back(level);
        std::fprintf(stderr, "found after %ld tries\n", tries);
    }
    std::cout << LevelSource::Write(found);
    return found.empty() ? 1 : 0;
}

// Proposes long Puzzle levels from a line of drops: a random well and random pieces, a random
// line played on them; whatever colour block the line leaves is taken out (a block of the well)
// or turned fragile (a piece), and the line is played again, until it wins. The solver then
// keeps the proposal only when it needs exactly its drops and has few winning lines. Blocks are
// told apart during the replay by a mark in their idle-pulse interval, which the solver's
// rules-only updates leave alone.
int GenerateFromLines(uint32_t seed, int moves, int colours, int count, int boardBlocks, long maxLines)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    constexpr uint32_t kWellMark = 1000000, kPieceMark = 2000000;
    std::vector<SourceLevel> found;
    long tries = 0;
    while (static_cast<int>(found.size()) < count && tries < 200000)
    {
        ++tries;
        LevelRecord r;
        r.limit = static_cast<int16_t>(moves);
        r.initialBoard.fill(kEmptyCell);
        r.spawnGrid.fill(kEmptyCell);
        for (int k = 0; k < colours; ++k)
            r.colourFlags[k] = 1;
        for (int i = 0; i < 6 + 2 * moves; ++i)
            r.spawnGrid[LevelSource::SpawnCellOfPiece(i)] = static_cast<uint8_t>(pick(0, colours - 1));
        int heights[6] = {};
        for (int i = 0; i < boardBlocks; ++i)
        {
            const int c = pick(0, 5);
            if (heights[c] >= 5)
                continue;
            const int roll = pick(0, 19);
            const int type = roll == 0 ? TypeMetal : roll == 1 ? TypeFragile : pick(0, colours - 1);
            r.initialBoard[(10 - heights[c]) * 6 + c] = static_cast<uint8_t>(type);
            heights[c]++;
        }
        // The line is chosen during the first play: mostly the drop that destroys most and
        // keeps colours together, now and then any drop.
        std::vector<PlayerMove> line;
        auto chooseDrop = [&](const LevelSimulation& sim)
        {
            if (pick(0, 99) < 25)
                return PlayerMove{pick(0, 4), pick(0, 1) == 1};
            long best = 0;
            PlayerMove bestMove{pick(0, 4), false};
            bool any = false;
            for (int column = 0; column < 5; ++column)
                for (int swap = 0; swap < 2; ++swap)
                {
                    LevelSimulation trial(sim);
                    if (!trial.Play(PlayerMove{column, swap != 0}) || trial.mBoard.mResult != 0)
                        continue;
                    const long value =
                        1000L * (sim.mBoard.CountColourBlocks() + 2 - trial.mBoard.CountColourBlocks()) +
                        ArcadePlayer::Evaluate(sim, trial) + pick(0, 40);
                    if (!any || value > best)
                    {
                        best = value;
                        bestMove = PlayerMove{column, swap != 0};
                        any = true;
                    }
                }
            return bestMove;
        };
        bool won = false;
        for (int round = 0; round < 8 && !won; ++round)
        {
            LevelSimulation sim(r, Puzzle, 1);
            sim.mRulesOnly = true;
            for (auto& b : sim.mBoard.mBlocks)
                b->mPulseInterval = kWellMark + static_cast<uint32_t>(b->Row() * 6 + b->Column());
            for (int c = 0; c < 6; ++c)
                if (sim.mBoard.mPreview[c])
                    sim.mBoard.mPreview[c]->mPulseInterval = kPieceMark + static_cast<uint32_t>(10 * 6 + c);
            sim.Settle();
            bool broken = sim.mBoard.mResult != 0;
            for (int i = 0; i < moves && !broken; ++i)
            {
                if (static_cast<int>(line.size()) <= i)
                    line.push_back(chooseDrop(sim));
                if (!sim.Play(line[static_cast<std::size_t>(i)]))
                {
                    broken = true;
                    break;
                }
                for (int j = 0; j < 2; ++j)
                {
                    auto& p =
                        sim.mBoard
                            .mPreview[static_cast<std::size_t>(line[static_cast<std::size_t>(i)].column + j)];
                    if (p)
                        p->mPulseInterval =
                            kPieceMark +
                            static_cast<uint32_t>(LevelSource::SpawnCellOfPiece(kBoardColumns + 2 * i + j));
                }
                // A well emptied before the last drop makes a shorter puzzle.
                if (sim.mBoard.mResult == 1 || (i + 1 < moves && sim.mBoard.CountColourBlocks() == 0))
                    broken = true;
            }
            if (broken)
                break;
            sim.Settle();
            if (sim.mBoard.mResult == 2)
            {
                won = true;
                break;
            }
            bool changed = false;
            for (const auto& b : sim.mBoard.mBlocks)
            {
                if (b->mKind != Colour)
                    continue;
                const uint32_t mark = b->mPulseInterval;
                if (mark >= kPieceMark && mark < kPieceMark + kBoardCells)
                    r.spawnGrid[mark - kPieceMark] = TypeFragile;
                else if (mark >= kWellMark && mark < kWellMark + kBoardCells)
                    r.initialBoard[mark - kWellMark] = kEmptyCell;
                else
                    continue;
                changed = true;
            }
            if (!changed)
                break;
            // Close the gaps: the well starts at rest.
            for (int c = 0; c < 6; ++c)
            {
                std::vector<uint8_t> column;
                for (int row = 10; row >= 0; --row)
                    if (r.initialBoard[row * 6 + c] != kEmptyCell)
                        column.push_back(r.initialBoard[row * 6 + c]);
                for (int row = 10, i = 0; row >= 0; --row, ++i)
                    r.initialBoard[row * 6 + c] =
                        i < static_cast<int>(column.size()) ? column[i] : kEmptyCell;
            }
        }
        if (!won)
            continue;
        SourceLevel level{r, Puzzle, "generated", "generated", 0};
        std::vector<std::string> errors;
        if (!LevelSource::Validate(level, errors))
            continue;
        PuzzleSolver::Options quick;
        quick.lineCap = 1;
        quick.threads = 1;
        const PuzzleSolver::Result first = PuzzleSolver::Solve(r, quick);
        // Long lines may keep one drop to spare, never more.
        if (!first.solvable || first.fewestMoves < (moves >= 8 ? moves - 1 : moves))
            continue;
        PuzzleSolver::Options counting;
        counting.lineCap = maxLines + 1;
        counting.threads = 1;
        const PuzzleSolver::Result result = PuzzleSolver::Solve(r, counting);
        if (result.winningLines > maxLines)
            continue;
        level.mName = "g" + std::to_string(seed) + "-" + std::to_string(tries) + " positions " +
                      std::to_string(result.positions) + " lines " + std::to_string(result.winningLines) +
                      " solution " + Describe(result.solution);
        found.push_back(level);
        std::fprintf(stderr, "found after %ld tries: %s\n", tries, level.mName.c_str());
        std::cout << LevelSource::Write({level}) << std::flush;
    }
    return found.empty() ? 1 : 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    std::vector<std::string> sources;
    std::string out, statsOut, goalsOut;
    for (int i = 2; i < argc; ++i)
    {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a == "--stats" && i + 1 < argc)
            statsOut = argv[++i];
        else if (a == "--goals" && i + 1 < argc)
            goalsOut = argv[++i];
        else if (a == "--count-lines")
            gCountLines = true;
        else
            sources.push_back(a);
    }

    if (command == "generate-puzzle")
    {
        if (sources.size() != 6 && sources.size() != 8)
            return Usage();
        const bool tight = sources.size() == 8 && sources[6] == "tight";
        const long maxLines = sources.size() == 8 ? std::stol(sources[7]) : 1000000;
        return GeneratePuzzles(static_cast<uint32_t>(std::stoul(sources[0])), std::stoi(sources[1]),
                               std::stoi(sources[2]), std::stoi(sources[3]), std::stoi(sources[4]),
                               std::stoi(sources[5]), tight, maxLines);
    }
    if (command == "generate-line")
    {
        if (sources.size() != 6)
            return Usage();
        return GenerateFromLines(static_cast<uint32_t>(std::stoul(sources[0])), std::stoi(sources[1]),
                                 std::stoi(sources[2]), std::stoi(sources[3]), std::stoi(sources[4]),
                                 std::stol(sources[5]));
    }
    if (command == "generate-backwards")
    {
        BackwardOptions o;
        for (bool more = true; more && !sources.empty();)
        {
            more = false;
            if (sources.back() == "own-decoys" || sources.back() == "verbose")
            {
                (sources.back() == "verbose" ? o.verbose : o.decoysOwnColour) = true;
                sources.pop_back();
                more = true;
            }
            else if (sources.back().rfind("spare=", 0) == 0)
            {
                o.spare = std::stoi(sources.back().substr(6));
                sources.pop_back();
                more = true;
            }
        }
        if (sources.size() < 5 || sources.size() > 7)
            return Usage();
        o.seed = static_cast<uint32_t>(std::stoul(sources[0]));
        o.moves = std::stoi(sources[1]);
        o.colours = std::clamp(std::stoi(sources[2]), 1, 4);
        o.count = std::stoi(sources[3]);
        o.maxLines = std::stol(sources[4]);
        if (sources.size() > 5)
            o.maxPositions = std::stol(sources[5]);
        if (sources.size() > 6)
            o.maxWellBlocks = std::stoi(sources[6]);
        return GenerateBackwards(o);
    }
    if (command == "decompile")
    {
        if (sources.size() != 1)
            return Usage();
        std::ifstream f(sources[0], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<LevelRecord> arcade, puzzle;
        std::string problem;
        const bool ok = LevelLoader::Parse(bytes, arcade, puzzle, &problem);
        if (!problem.empty())
            std::cerr << sources[0] << ": " << problem << "\n";
        std::vector<SourceLevel> levels;
        for (std::size_t i = 0; i < arcade.size(); ++i)
            levels.push_back(SourceLevel{arcade[i], Arcade, std::to_string(i + 1), "", 0});
        for (std::size_t i = 0; i < puzzle.size(); ++i)
            levels.push_back(SourceLevel{puzzle[i], Puzzle, std::to_string(i + 1), "", 0});
        std::cout << LevelSource::Write(levels);
        return ok ? 0 : 1;
    }

    if (sources.empty())
        return Usage();
    std::vector<SourceLevel> levels;
    if (!LoadSources(sources, levels))
    {
        std::cerr << "tilvan_levels: the level sources have errors, nothing written\n";
        return 1;
    }
    if (command == "check")
    {
        std::printf("tilvan_levels: %zu levels parse and validate\n", levels.size());
        return 0;
    }
    if (command != "build" && command != "solve")
        return Usage();
    if (command == "build" && out.empty())
        return Usage();

    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    std::vector<LevelRecord> arcade, puzzle;
    double puzzleSeconds = 0;
    for (const auto& l : levels)
    {
        if (l.mMode == Puzzle)
        {
            const auto puzzleStart = std::chrono::steady_clock::now();
            ok = CheckPuzzle(l, command == "solve") && ok;
            puzzleSeconds += Seconds(puzzleStart);
            puzzle.push_back(l.mRecord);
        }
        else
        {
            if (command == "build")
                ok = CheckArcade(l) && ok;
            arcade.push_back(l.mRecord);
        }
    }
    std::printf("tilvan_levels: %zu arcade and %zu puzzle levels checked in %.1fs (puzzle proof %.1fs)\n",
                arcade.size(), puzzle.size(), Seconds(start), puzzleSeconds);
    if (!ok)
    {
        std::cerr << "tilvan_levels: some levels failed their checks, nothing written\n";
        return 1;
    }
    if (command == "build")
    {
        if (!WriteFileAtomically(out, LevelLoader::Serialise(arcade, puzzle)))
        {
            std::cerr << "tilvan_levels: cannot write " << out << "\n";
            return 1;
        }
        std::printf("tilvan_levels: wrote %s\n", out.c_str());
        if (!statsOut.empty() && !WriteFileAtomically(statsOut, gStats))
        {
            std::cerr << "tilvan_levels: cannot write " << statsOut << "\n";
            return 1;
        }
        if (!goalsOut.empty() && !WriteFileAtomically(goalsOut, gGoals.Encode()))
        {
            std::cerr << "tilvan_levels: cannot write " << goalsOut << "\n";
            return 1;
        }
    }
    return 0;
}
