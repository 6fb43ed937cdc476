// Proposes long Puzzle levels by building them backwards from the empty well. Random wells
// almost never have a line of seven or more drops that clears them exactly, so instead the
// line comes first: starting from the empty well after the last drop, each earlier well is made
// by "un-exploding" the drop that led to it (the group its pieces completed is put back into the
// columns, the blocks above lifted) and then checked forwards on the real rules. The pieces the
// line needs are written into the preview row and the queue; the pieces it never drops are
// decoys. The solver then keeps a proposal only when it needs every one of its drops, has few
// winning lines and proves within a budget the build can afford.
#include "BackwardGenerator.h"

#include "GameClasses/LevelSimulation.h"
#include "GameClasses/LevelSource.h"
#include "GameClasses/PuzzleSolver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace KV
{
namespace
{
// A resting well, column by column from the floor up.
using Well = std::array<std::vector<uint8_t>, kBoardColumns>;

// The highest a well may stand before a drop: two rows stay free under the preview row, so
// that the start is never lost and a drop always has room.
constexpr int kMaxHeight = 9;

struct Drop
{
    int column = 0;
    uint8_t left = 0, right = 0; // the pieces as they land (after a swap)
};

void ToBoard(const Well& well, std::array<uint8_t, kBoardCells>& board)
{
    board.fill(kEmptyCell);
    for (int c = 0; c < kBoardColumns; ++c)
        for (std::size_t h = 0; h < well[c].size(); ++h)
            board[(kBoardRows - 1 - static_cast<int>(h)) * kBoardColumns + c] = well[c][h];
}

// The well of a settled simulation; false when some column has a gap (a hanging block).
bool FromSimulation(const LevelSimulation& sim, Well& well)
{
    std::array<uint8_t, kBoardCells> cells;
    cells.fill(kEmptyCell);
    for (const auto& b : sim.mBoard.mBlocks)
    {
        const int c = b->Column(), r = b->Row();
        if (c < 0 || c >= kBoardColumns || r < 0 || r >= kBoardRows)
            return false;
        cells[r * kBoardColumns + c] = static_cast<uint8_t>(b->mType);
    }
    for (int c = 0; c < kBoardColumns; ++c)
    {
        well[c].clear();
        bool gap = false;
        for (int r = kBoardRows - 1; r >= 0; --r)
        {
            const uint8_t t = cells[r * kBoardColumns + c];
            if (t == kEmptyCell)
                gap = true;
            else if (gap)
                return false;
            else
                well[c].push_back(t);
        }
    }
    return true;
}

// Plays one drop forwards on the real rules: does `before` with these pieces become `after`?
bool PlaysTo(const Well& before, const Drop& drop, const Well& after)
{
    LevelRecord r;
    r.limit = 5; // more than one, so that the drop is not judged as the level's last
    r.colourFlags = {1, 1, 1, 1};
    ToBoard(before, r.initialBoard);
    r.spawnGrid.fill(TypeFragile);
    r.spawnGrid[(kBoardRows - 1) * kBoardColumns + drop.column] = drop.left;
    r.spawnGrid[(kBoardRows - 1) * kBoardColumns + drop.column + 1] = drop.right;
    LevelSimulation sim(r, Puzzle, 1);
    sim.mRulesOnly = true;
    sim.mBoard.mRecordUndo = false;
    sim.Settle();
    Well now;
    if (sim.mBoard.mResult != 0 || !FromSimulation(sim, now) || now != before)
        return false;
    if (!sim.Play(PlayerMove{drop.column, false}) || sim.mBoard.mResult != 0)
        return false;
    return FromSimulation(sim, now) && now == after;
}

class Builder
{
public:
    Builder(uint32_t seed, int colours) : mRng(seed), mColours(colours) {}

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRng); }

    // One step backwards: a well and a drop that lead to `after`.
    bool Unplay(const Well& after, Well& before, Drop& drop)
    {
        const int c = Pick(0, kBoardColumns - 2);
        // Each piece either completes a group (and vanishes with it) or stays on top of its
        // column, where `after` must then show it.
        bool explode[2];
        const int mode = Pick(0, 99);
        explode[0] = mode < 60;
        explode[1] = mode < 25 || mode >= 85;
        Well g = after;
        // Height of each piece in `g` (the well just before the groups go), -1: not placed yet.
        int pieceAt[2] = {-1, -1};
        uint8_t colour[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
            if (!explode[i])
            {
                auto& column = g[c + i];
                if (column.empty() || column.back() >= TypeFragile)
                    return false;
                colour[i] = column.back();
                pieceAt[i] = static_cast<int>(column.size()) - 1;
            }
        const int first = Pick(0, 1);
        for (int k = 0; k < 2; ++k)
        {
            const int i = (first + k) % 2;
            if (explode[i] && !Grow(g, c, i, pieceAt, colour))
                return false;
        }
        before = g;
        for (int i = 1; i >= 0; --i)
        {
            auto& column = before[c + i];
            if (pieceAt[i] != static_cast<int>(column.size()) - 1)
                return false;
            column.pop_back();
        }
        for (const auto& column : before)
            if (static_cast<int>(column.size()) > kMaxHeight)
                return false;
        drop = Drop{c, colour[0], colour[1]};
        return PlaysTo(before, drop, after);
    }

private:
    // Puts piece i back on top of its column; for a piece that explodes, also the three blocks
    // of its group, grown at random from the piece.
    bool Grow(Well& g, int c, int i, int pieceAt[2], uint8_t colour[2])
    {
        const int x = c + i;
        if (pieceAt[i] >= 0)
            return true; // a staying piece is already the top of its column
        const uint8_t a = static_cast<uint8_t>(Pick(0, mColours - 1));
        colour[i] = a;
        // Blocks of the group under the piece in its own column, then the piece on top.
        const int below = std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 3}[static_cast<std::size_t>(Pick(0, 8))];
        std::vector<std::pair<int, int>> shape; // (column, height)
        for (int k = 0; k < below; ++k)
        {
            shape.emplace_back(x, static_cast<int>(g[x].size()));
            g[x].push_back(a);
        }
        pieceAt[i] = static_cast<int>(g[x].size());
        shape.emplace_back(x, pieceAt[i]);
        g[x].push_back(a);
        for (int added = below; added < 3;)
        {
            bool placed = false;
            for (int attempt = 0; attempt < 20 && !placed; ++attempt)
            {
                const auto [sx, sh] = shape[static_cast<std::size_t>(Pick(0, static_cast<int>(shape.size()) - 1))];
                int nx = sx, nh = sh;
                switch (Pick(0, 3))
                {
                case 0: nx = sx - 1; break;
                case 1: nx = sx + 1; break;
                case 2: nh = sh + 1; break;
                default: nh = sh; break; // under the block: it is lifted by one
                }
                if (nx < 0 || nx >= kBoardColumns || nx == x || nh < 0 || nh > static_cast<int>(g[nx].size()))
                    continue;
                // The other piece, when already placed, must stay the top of its column.
                const int other = nx - c;
                if ((other == 0 || other == 1) && pieceAt[other] >= 0 && nh > pieceAt[other])
                    continue;
                g[nx].insert(g[nx].begin() + nh, a);
                for (auto& s : shape)
                    if (s.first == nx && s.second >= nh)
                        s.second++;
                if ((other == 0 || other == 1) && pieceAt[other] >= nh)
                    pieceAt[other]++;
                shape.emplace_back(nx, nh);
                placed = true;
            }
            if (!placed)
                return false;
            ++added;
        }
        return true;
    }

    std::mt19937 mRng;
    int mColours;
};

} // namespace

std::string Describe(const std::vector<PlayerMove>& moves)
{
    std::string s;
    for (const auto& m : moves)
        s += (s.empty() ? "" : " ") + std::to_string(m.column + 1) + (m.swap ? "s" : "");
    return s;
}

int GenerateBackwards(const BackwardOptions& o)
{
    Builder b(o.seed, o.colours);
    int found = 0;
    long tries = 0;
    // Why proposals were dropped, printed now and then so a designer can steer the options.
    long noLine = 0, tooFull = 0, invalid = 0, budget = 0, shorter = 0, tooManyLines = 0;
    auto report = [&]()
    {
        std::fprintf(stderr,
                     "%ld tries: %d found; no line %ld, well too full %ld, invalid %ld, over budget %ld, "
                     "shorter line %ld, too many lines %ld\n",
                     tries, found, noLine, tooFull, invalid, budget, shorter, tooManyLines);
    };
    while (found < o.count && tries < o.maxTries)
    {
        ++tries;
        if (tries % 5 == 0)
            report();
        // The line, built from the last drop back to the first.
        Well well{};
        std::vector<Drop> line;
        for (int step = 0; step < o.moves; ++step)
        {
            Well before;
            Drop drop;
            bool ok = false;
            for (int attempt = 0; attempt < 400 && !ok; ++attempt)
                ok = b.Unplay(well, before, drop);
            if (!ok)
                break;
            line.insert(line.begin(), drop);
            well = before;
        }
        if (static_cast<int>(line.size()) != o.moves)
        {
            ++noLine;
            continue;
        }
        int wellBlocks = 0;
        for (const auto& column : well)
            wellBlocks += static_cast<int>(column.size());
        if (wellBlocks > o.maxWellBlocks)
        {
            ++tooFull;
            continue;
        }

        // The pieces: slots are the preview row (0..5) and the queue (6...), in the order the
        // game refills a dropped column (left, then right).
        for (int decoys = 0; decoys < o.decoyTries && found < o.count; ++decoys)
        {
            LevelRecord r;
            r.limit = static_cast<int16_t>(o.moves);
            r.colourFlags = {0, 0, 0, 0};
            const int decoyColour = o.decoysOwnColour ? std::min(o.colours, 3) : -1;
            for (int k = 0; k < o.colours || k <= decoyColour; ++k)
                r.colourFlags[static_cast<std::size_t>(k)] = 1;
            ToBoard(well, r.initialBoard);
            r.spawnGrid.fill(kEmptyCell);
            std::vector<int> slotValue(6 + 2 * static_cast<std::size_t>(o.moves) + 2, -1);
            std::array<int, kBoardColumns> preview{0, 1, 2, 3, 4, 5};
            int next = 6;
            std::vector<PlayerMove> moves;
            for (const auto& d : line)
            {
                const bool swap = d.left != d.right && b.Pick(0, 1) == 1;
                slotValue[static_cast<std::size_t>(preview[d.column])] = swap ? d.right : d.left;
                slotValue[static_cast<std::size_t>(preview[d.column + 1])] = swap ? d.left : d.right;
                preview[d.column] = next++;
                preview[d.column + 1] = next++;
                moves.push_back(PlayerMove{d.column, swap});
            }
            // At most three decoys of their own colour, so that dropping one strands it at
            // once; the rest in the line's colours.
            int ownDecoys = 0;
            for (auto& v : slotValue)
                if (v < 0)
                    v = decoyColour >= 0 && ownDecoys++ < 3 ? decoyColour : b.Pick(0, o.colours - 1);
            for (int s = 0; s < static_cast<int>(slotValue.size()); ++s)
                r.spawnGrid[LevelSource::SpawnCellOfPiece(s)] =
                    static_cast<uint8_t>(slotValue[static_cast<std::size_t>(s)]);
            SourceLevel level{r, Puzzle, "generated", "generated", 0};
            std::vector<std::string> errors;
            if (!LevelSource::Validate(level, errors) || !PuzzleSolver::Replay(r, moves))
            {
                ++invalid;
                continue;
            }
            PuzzleSolver::Options options;
            options.lineCap = o.maxLines + 1;
            options.threads = 1;
            options.maxPositions = o.maxPositions;
            const PuzzleSolver::Result result = PuzzleSolver::Solve(r, options);
            if (result.outOfBudget || !result.solvable || result.fewestMoves < o.moves - o.spare ||
                result.winningLines > o.maxLines)
            {
                ++(result.outOfBudget ? budget : result.fewestMoves < o.moves - o.spare ? shorter : tooManyLines);
                if (o.verbose)
                    std::fprintf(stderr, "  well %d blocks: %s after %ld positions (fewest %d, lines %ld)\n",
                                 wellBlocks,
                                 result.outOfBudget ? "over budget" : result.fewestMoves < o.moves - o.spare ? "shorter"
                                                                                                    : "too many lines",
                                 result.positions, result.fewestMoves, result.winningLines);
                continue;
            }
            level.mName = "b" + std::to_string(o.seed) + "-" + std::to_string(tries) + " positions " +
                          std::to_string(result.positions) + " lines " + std::to_string(result.winningLines) +
                          " solution " + Describe(result.solution);
            ++found;
            std::fprintf(stderr, "found after %ld tries: %s\n", tries, level.mName.c_str());
            std::cout << LevelSource::Write({level}) << std::flush;
        }
    }
    report();
    return found > 0 ? 0 : 1;
}

} // namespace KV
