/*
 * Runs one solver search at a time on a worker thread. Start launches Search, the caller repeats
 * Poll until it reports Done and then calls Take, or gives up through Cancel. mCancel carries the
 * stop request to the worker and mFinished the completion back; the result and the remembered line
 * are plain members, guarded by that flag and by joining the thread.
 */
#include "Classes/HintSearch.h"

#include "GameClasses/LevelSimulation.h"

namespace KV
{

HintSearch::~HintSearch()
{
    // Destroying a joinable std::thread terminates the program, and the worker still uses these
    // members.
    Cancel();
}

void HintSearch::Join()
{
    if (mThread.joinable())
        mThread.join();
}

void HintSearch::Start(const GameBoard& board, const GameModel& model, const std::mt19937& random,
                       long maxPositions, std::chrono::milliseconds timeBudget)
{
    // This joins the old worker, so the flags below can be reset without it seeing them.
    Cancel();
    mCancel = false;
    mFinished = false;
    mTimedOut = false;
    mRunning = true;
    mDeadline = std::chrono::steady_clock::now() + timeBudget;
    // The copy is made here: the search thread never touches the live game.
    auto position = std::make_shared<LevelSimulation>(board, model, random);
    mThread = std::thread([this, position, maxPositions]() { Search(*position, maxPositions); });
}

void HintSearch::Search(const LevelSimulation& position, long maxPositions)
{
    LevelSimulation start(position);
    // Keys are compared between settled positions.
    start.Settle();
    const std::string key = start.StateKey();
    PuzzleSolver::FromResult result;
    bool known = false;
    for (std::size_t i = 0; i < mLineKeys.size() && !known; ++i)
        if (mLineKeys[i] == key)
        {
            known = true;
            result.outcome = PuzzleSolver::Outcome::Win;
            // If the third of five keys matches, i is 2 and the last three drops are the answer.
            result.solution.assign(mLine.begin() + static_cast<std::ptrdiff_t>(i), mLine.end());
        }
    if (!known)
    {
        PuzzleSolver::Limits limits;
        limits.maxPositions = maxPositions;
        limits.cancel = &mCancel;
        result = PuzzleSolver::SolveFrom(start, limits);
        if (result.outcome == PuzzleSolver::Outcome::Win)
        {
            mLine = result.solution;
            mLineKeys.clear();
            LevelSimulation walk(start);
            for (const PlayerMove& move : mLine)
            {
                // Taken before the move, so key i belongs to drop i.
                mLineKeys.push_back(walk.StateKey());
                walk.Play(move);
            }
        }
    }
    mResult = std::move(result);
    // Must stay last: the release store makes mResult visible to a thread that reads true with
    // acquire.
    mFinished.store(true, std::memory_order_release);
}

HintSearch::Stopped HintSearch::Cancel()
{
    if (!mRunning)
        return Stopped::Nothing;
    // Read before the join, after which the flag is true either way.
    const bool unfinished = !mFinished.load(std::memory_order_acquire);
    mCancel = true;
    Join();
    mRunning = false;
    return unfinished ? Stopped::Search : Stopped::Answer;
}

HintSearch::State HintSearch::Poll()
{
    if (!mRunning)
        return State::Idle;
    if (mFinished.load(std::memory_order_acquire))
        return State::Done;
    if (!mTimedOut && std::chrono::steady_clock::now() >= mDeadline)
    {
        mTimedOut = true;
        mCancel = true;
    }
    return State::Thinking;
}

PuzzleSolver::FromResult HintSearch::Take()
{
    Join();
    mRunning = false;
    PuzzleSolver::FromResult result = std::move(mResult);
    // A win found despite the timeout is kept.
    if (mTimedOut && result.outcome == PuzzleSolver::Outcome::Cancelled)
        result.outcome = PuzzleSolver::Outcome::OutOfBudget;
    return result;
}

} // namespace KV
