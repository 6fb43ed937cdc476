#pragma once

#include "GameClasses/PuzzleSolver.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace KV
{

class GameBoard;
class GameModel;
class LevelSimulation;

// The Puzzle hint's search, off the main thread: the solver looks for a winning line from a
// copy of the running game while the game goes on drawing. It stops at its own position budget,
// at a wall-clock budget the main thread enforces in Poll, or when the player acts (Cancel).
// The last winning line found is kept: a player who follows it gets the next drop at once,
// without searching again (the longest stages take the solver many seconds from their start).
class HintSearch
{
public:
    enum class State
    {
        Idle,
        Thinking,
        Done
    };

    HintSearch() = default;
    HintSearch(const HintSearch&) = delete;
    HintSearch& operator=(const HintSearch&) = delete;
    ~HintSearch();

    // Starts a search from the position (copied here, on the calling thread). A search still
    // running is cancelled first.
    void Start(const GameBoard& board, const GameModel& model, const std::mt19937& random, long maxPositions,
               std::chrono::milliseconds timeBudget);
    // What a Cancel stopped: nothing (no search since the last Take), a search still running,
    // or a finished search whose answer nobody had taken yet.
    enum class Stopped
    {
        Nothing,
        Search,
        Answer
    };
    // Stops a running search, or drops a finished one's answer, and forgets it; returns at
    // once if there is none. A search can finish between the main thread's last look and the
    // player's move, so a caller showing "thinking" must clear it for Answer as well.
    Stopped Cancel();
    // Where the search stands; past the time budget it is told to stop.
    State Poll();
    // The finished search's answer (a search stopped by the clock reads OutOfBudget); the
    // searcher is idle again afterwards.
    PuzzleSolver::FromResult Take();

private:
    void Join();
    // The thread's work: the known line when the position is on it, else the solver.
    void Search(const LevelSimulation& position, long maxPositions);

    std::thread mThread;
    std::atomic<bool> mCancel{false};
    std::atomic<bool> mFinished{false};
    bool mRunning = false;
    bool mTimedOut = false;
    std::chrono::steady_clock::time_point mDeadline;
    PuzzleSolver::FromResult mResult; // written by the search thread before mFinished is set
    // The last line found and the resting position before each of its drops; only the search
    // thread touches them while it runs.
    std::vector<PlayerMove> mLine;
    std::vector<std::string> mLineKeys;
};

} // namespace KV
