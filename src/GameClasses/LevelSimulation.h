#pragma once

#include "GameClasses/GameBoard.h"
#include "GameClasses/GameModel.h"

#include <memory>
#include <random>
#include <string>

namespace KV
{

// One move of a player who waits for the well to rest: put the selector on `column`
// (0..4), optionally swap the two pieces under it, and drop them. A player facing a blocked
// well may first wait `waitUpdates` fixed updates (the wait ends early with a result); a
// column of -1 is a wait alone.
struct PlayerMove
{
    int column = 0;
    bool swap = false;
    int waitUpdates = 0;
};

// A level played headless on the real rules: its own game model, generator and well. Copies
// are independent, so the solver and the scripted player can try a move and look at the result.
class LevelSimulation
{
public:
    LevelSimulation(const LevelRecord& level, int mode, uint32_t seed);
    LevelSimulation(const LevelSimulation& other);
    // A running game taken over as it stands (the hint searches from the player's position).
    LevelSimulation(const GameBoard& board, const GameModel& model, const std::mt19937& random);
    LevelSimulation& operator=(const LevelSimulation&) = delete;

    // Runs fixed updates until the well is still (after the last Puzzle move: until the game
    // has decided) or the level has a result; false when that took more than `maxUpdates`.
    bool Settle(int maxUpdates = 6000);
    // Plays one move the way a player would (the wait, the swap animation, then the drop) and
    // settles. False when the drop was refused.
    bool Play(const PlayerMove& move);
    // The wait before a move: fixed updates until `updates` have run or the level has a result.
    void Wait(int updates);
    // A compact text of the resting well, the preview row and the piece counters.
    std::string StateKey() const;

    GameModel mModel;
    // Set by the Puzzle solver: the blocks' idle looks (blinks, pulses, frame animations) are
    // skipped, which saves a fifth of its time. They only draw on the generator, and a Puzzle's
    // pieces are all scripted, so the well plays out the same; the level tool replays every
    // line the solver finds on the full update to make sure.
    bool mRulesOnly = false;
    std::mt19937 mRandom;
    GameBoard mBoard;
    long mUpdates = 0; // fixed updates run so far (120 per second of play)

private:
    void Step();
};

} // namespace KV
