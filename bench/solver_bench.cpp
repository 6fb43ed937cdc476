// Cost of proving Puzzle stages: the plain search (every move, full updates, no pruning) against
// the tuned one (idle looks skipped, colour-count pruning, emptiest wells first, duplicate
// positions merged), on one and on two threads, and the price of counting the winning lines.
// Stages come from the shipped sources; compare the ratios within one run, the machine is noisy.
#include "GameClasses/LevelSource.h"
#include "GameClasses/PuzzleSolver.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace KV;

namespace
{
const LevelRecord& Stage(int number)
{
    static std::vector<SourceLevel> levels = []
    {
        std::vector<SourceLevel> l;
        std::vector<std::string> errors;
        LevelSource::ParseFile(TILVAN_SOURCE_DIR "/assets/levels/puzzle.txt", l, errors);
        return l;
    }();
    return levels.at(static_cast<std::size_t>(number - 1)).mRecord;
}

void Solve(benchmark::State& state, bool prune, bool rulesOnly, int threads, long cap)
{
    const LevelRecord& level = Stage(static_cast<int>(state.range(0)));
    PuzzleSolver::Options options;
    options.prune = prune;
    options.rulesOnly = rulesOnly;
    options.threads = threads;
    options.lineCap = cap;
    long positions = 0;
    for (auto _ : state)
    {
        const PuzzleSolver::Result r = PuzzleSolver::Solve(level, options);
        if (!r.solvable)
            state.SkipWithError("stage not solved");
        positions = r.positions;
    }
    state.counters["positions"] = static_cast<double>(positions);
}

void BM_SolvePlain(benchmark::State& s)
{
    Solve(s, false, false, 1, 1);
}
void BM_SolveTuned(benchmark::State& s)
{
    Solve(s, true, true, 1, 1);
}
void BM_SolveTunedTwoThreads(benchmark::State& s)
{
    Solve(s, true, true, 2, 1);
}
void BM_CountLinesTuned(benchmark::State& s)
{
    Solve(s, true, true, 1, 1000);
}
void BM_CountLinesTunedTwoThreads(benchmark::State& s)
{
    Solve(s, true, true, 2, 1000);
}
} // namespace

#define STAGES Arg(10)->Arg(13)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
BENCHMARK(BM_SolvePlain)->STAGES;
BENCHMARK(BM_SolveTuned)->STAGES;
BENCHMARK(BM_SolveTunedTwoThreads)->STAGES;
BENCHMARK(BM_CountLinesTuned)->STAGES;
BENCHMARK(BM_CountLinesTunedTwoThreads)->STAGES;
