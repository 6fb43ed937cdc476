// Cost of the well's rules: one physics step on a full, busy well, and one matching pass over
// a full well in which every cell was queued (the worst the pass meets).
#include "GameClasses/GameBoard.h"
#include "GameClasses/GameModel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace KV;

namespace
{
struct BenchWell
{
    GameModel model;
    std::mt19937 rng{42};
    GameBoard board{&model, &rng, nullptr};

    BenchWell()
    {
        LevelRecord level;
        level.limit = 120;
        level.destroyCount = 999;
        level.colourFlags = {1, 1, 1, 1};
        level.initialBoard.fill(kEmptyCell);
        level.spawnGrid.fill(kEmptyCell);
        model.UseLevels({level}, {});
        board.StartLevel();
    }

    // 60 blocks: rows 1..10 full, the upper half still falling at different speeds, with some
    // fragile, metal, bomb and row-clear blocks among the colours.
    void FillBusy()
    {
        board.mBlocks.clear();
        board.mLanded.clear();
        std::mt19937 layout(7);
        std::uniform_int_distribution<int> colour(0, 3), special(0, 19);
        for (int row = 1; row < kBoardRows; ++row)
            for (int c = 0; c < kBoardColumns; ++c)
            {
                int type = colour(layout);
                const int s = special(layout);
                if (s == 0)
                    type = TypeFragile;
                else if (s == 1 && row > 8)
                    type = TypeMetal;
                else if (s == 2)
                    type = TypeRedBomb + colour(layout);
                else if (s == 3)
                    type = TypeRowClear;
                auto b = board.CreateBlock(type, Colour);
                const bool falling = row < 6;
                b->mRect =
                    sf::FloatRect(50.f * c, 50.f * row - (falling ? 30.f * (6 - row) : 0.f), 50.f, 50.f);
                b->mVelocity = falling ? 100.f + 150.f * (6 - row) : 0.f;
                board.mBlocks.push_back(std::move(b));
            }
    }
};

void BM_PhysicsStepBusyWell(benchmark::State& state)
{
    BenchWell well;
    well.FillBusy();
    int steps = 0;
    for (auto _ : state)
    {
        well.board.PhysicsStep();
        // Refill before the well has settled, so that every measured step moves blocks.
        if (++steps == 40)
        {
            state.PauseTiming();
            well.FillBusy();
            steps = 0;
            state.ResumeTiming();
        }
    }
    state.counters["blocks"] = static_cast<double>(well.board.mBlocks.size());
}
BENCHMARK(BM_PhysicsStepBusyWell);

void BM_PhysicsStepRestingFullWell(benchmark::State& state)
{
    BenchWell well;
    // A full well of resting blocks in a pattern without groups: the step and an empty pass.
    for (int row = 0; row < kBoardRows; ++row)
        for (int c = 0; c < kBoardColumns; ++c)
        {
            auto b = well.board.CreateBlock((c + 2 * row) % 4, Colour);
            b->mRect = sf::FloatRect(50.f * c, 50.f * row, 50.f, 50.f);
            well.board.mBlocks.push_back(std::move(b));
        }
    for (auto _ : state)
        well.board.PhysicsStep();
}
BENCHMARK(BM_PhysicsStepRestingFullWell);

void BM_MatchingPassFullWell(benchmark::State& state)
{
    BenchWell well;
    // Stripes of two rows per colour: every queued cell belongs to a large group.
    for (int row = 0; row < kBoardRows; ++row)
        for (int c = 0; c < kBoardColumns; ++c)
        {
            auto b = well.board.CreateBlock((row / 2) % 4, Colour);
            b->mRect = sf::FloatRect(50.f * c, 50.f * row, 50.f, 50.f);
            well.board.mBlocks.push_back(std::move(b));
        }
    well.board.mLanded.clear();
    well.board.PhysicsStep(); // fills the rest grid
    for (auto _ : state)
    {
        for (int row = 0; row < kBoardRows; ++row)
            for (int c = 0; c < kBoardColumns; ++c)
                well.board.mLanded.push_back(Cell{c, row});
        well.board.MatchingPass();
        benchmark::DoNotOptimize(well.model.mChain);
    }
    state.counters["groups"] = well.model.mChain;
}
BENCHMARK(BM_MatchingPassFullWell);
} // namespace
