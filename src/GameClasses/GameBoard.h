#pragma once

#include "GameClasses/Block.h"
#include "GameClasses/LevelLoader.h"
#include "Interfaces/MessageCode.h"

#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace KV
{

class GameModel;

// What the well reports to the screen that owns it, besides the message codes it posts.
enum class BoardEventType
{
    BlockDied,   // a block's death completed: burst of its kind at its cell
    HardLanding, // a block came down fast on the floor or a resting block
    TickTock,    // the Arcade clock went from 6 to 5 seconds: start "sound_ticktock"
    TutorialDue  // the tutorial of this mode is due (already marked shown and saved)
};

struct BoardEvent
{
    BoardEventType mType;
    int32_t mBlockType = -1;
    int32_t mKind = -1;
    float mLeft = 0.f; // board pixels: the block's rectangle at the moment
    float mTop = 0.f;
    float mSpeed = 0.f; // landing speed
    bool mOnFloor = false;
};

struct Cell
{
    int32_t c;
    int32_t r;
    bool operator==(const Cell& o) const { return c == o.c && r == o.r; }
};

// The well and its rules: blocks, preview row, falling, landing, matching, scoring and the flow
// of one level, without a window, textures or a real clock. The gameplay screen owns it, feeds
// it the player's actions and calls FixedUpdate once per fixed update (1/120 s); it draws the
// blocks from their rectangles and animation frames and turns the events and posted codes into
// particles and sounds. The random generator belongs to the caller, so a seed replays a game.
class GameBoard
{
public:
    static constexpr float kCell = 50.f;
    static constexpr float kFloor = 500.f;
    static constexpr float kStep = 1.f / 120.f;

    // `model` holds the level lists and counters; `messages` may be null (tests, tools).
    GameBoard(GameModel* model, std::mt19937* random, std::vector<int32_t>* messages);
    // A deep copy that posts nowhere (the solver and the scripted player look ahead with it).
    GameBoard(const GameBoard& other, GameModel* model, std::mt19937* random);
    GameBoard(const GameBoard&) = delete;
    GameBoard& operator=(const GameBoard&) = delete;
    ~GameBoard();

    // --- blocks ---
    std::unique_ptr<Block> CreateBlock(int type, int kind);
    // Every block type the level can put in the well: those of its starting well and its
    // scripted pieces, and the random pieces' (its colours, or fragile blocks when it has
    // none). No rule turns a block into another type, so no other type can ever show.
    static std::array<bool, BlockTypeCount> LevelBlockTypes(const LevelRecord& level);
    void IdleBehaviour(Block& block, bool preview);

    // --- level flow and the player's actions ---
    // Sets the current level up. Returns false (an empty well, no result ever) when the mode
    // has no level at the current index.
    // The one place where a level's scores start from 0 (the score and the shown score), so
    // every way into a level (activation, restart, retry, next level) begins alike.
    bool StartLevel();
    void MoveLeft();
    void MoveRight();
    void Swap();
    bool Drop();
    void Restart();

    // Puzzle undo: every drop of the running stage keeps the whole state it was made from (well,
    // preview row, selector, counters, shakes and the generator), so a step back is exact and a
    // replay after it is the same game as a fresh one.
    enum class UndoResult
    {
        Done,
        Busy,   // blocks still move, hang or burst: the well is not at a drop's starting point
        Nothing // no drop to take back (or not a Puzzle stage)
    };
    UndoResult Undo();
    std::size_t UndoDepth() const { return mUndoSteps.size(); }
    // Off in the searches (solver, hint, level tools): they never take a drop back, and the
    // snapshot of the whole well at every drop was a seventh of their time.
    bool mRecordUndo = true;

    // One fixed update of the rules, in the game's order: tutorial trigger, colour-split phase,
    // lose test, idle behaviour, swap, shake decay, physics, shown score, clock and results.
    void FixedUpdate();
    // The pieces of it, public so each rule can be driven on its own.
    bool TutorialTrigger();
    void LoseTest();
    void SwapStep();
    void ShakeStep();
    void PhysicsStep();
    void MatchingPass();
    void ShownScoreStep();
    void ArcadeClockStep();
    void PuzzleResultStep();
    // GameWon or GameLost was received: unlocks and saves on a win. Returns true when the
    // unlocked index moved on (the level selection then selects the new level).
    bool HandleResult();

    std::vector<BoardEvent> TakeEvents();
    // Nothing moves, hangs, dies or waits to be examined, and the shake has settled enough for
    // the lose and Puzzle tests to look: the moment a patient player drops the next pair.
    bool IsQuiet() const;
    // The same without waiting for the shake: every block rests and nothing waits to be
    // examined. The well's future no longer depends on waiting; only the lose and Puzzle
    // tests look at the shake, and a drop is only possible into a free pair anyway.
    bool IsStill() const;
    int CountColourBlocks() const;
    // The type at a cell of the rest grid of the last physics step, or -1.
    int TypeAt(int column, int row) const;

    // --- the well (board pixels, y downwards, 0 at the top-left of the well) ---
    std::vector<std::unique_ptr<Block>> mBlocks;
    std::array<std::unique_ptr<Block>, kBoardColumns> mPreview;
    std::array<std::vector<Block*>, kBoardColumns> mColumns;
    std::array<std::array<Block*, kBoardRows>, kBoardColumns> mGrid{};
    std::deque<Cell> mLanded;
    int32_t mSelectorColumn = 2;
    bool mBoardStill = true;
    std::vector<Cell> mGroup;
    std::vector<Cell> mVisited;
    std::vector<Cell> mDirections;

    // --- level flow ---
    bool allColoursOff = false;
    std::array<bool, 4> colourEnabled{{true, true, true, true}};
    std::array<std::array<int, 11>, kBoardColumns> spawnLists{};
    std::array<uint8_t, kBoardColumns> mSpawnCounters{};
    std::vector<int> mQueue;
    uint8_t mQueueIndex = 0;
    float mSwapTimer = 0.f;
    int32_t mSwapColumn = 0;
    int32_t mResult = 0; // 0 running, 1 lost, 2 won
    bool mResultShown = false;
    bool mPaused = false;
    bool mHasLevel = false;
    // The Arcade one-second tick's clock, in fixed updates since it was last restarted: it
    // ticks once it shows more than 1000 ms, i.e. at the 121st update.
    int32_t mTimerUpdates = 0;

    // --- shakes and flash, read by the screen and by the lose and Puzzle tests ---
    float mShakeX = 0.f;
    float mShakeY = 0.f;
    float mShakeStrength = 0.f;
    float mBlastX = 0.f;
    float mBlastY = 0.f;
    float mBlastStrength = 0.f;
    float mSplitPhase = 3.14159265f;
    std::array<sf::Vector2f, 3> mSplitOffsets{}; // "or1", "or2", "or3" of the colour-split flash

    // Size of a block sheet in pixels, per type; the screen may set the real ones. Animated
    // sheets are 10 frames wide.
    std::array<sf::Vector2u, BlockTypeCount> mSheetSizes;

    GameModel* mModel;
    std::mt19937* mRandom;
    std::vector<int32_t>* mMessages;

private:
    // The state one drop started from; the board copy posts nowhere and never steps.
    struct UndoStep
    {
        std::unique_ptr<GameBoard> board;
        std::mt19937 random;
        int32_t movesLeft, timeLeft, destroyLeft, score, shownScore, chain;
    };

    void Post(int32_t code);
    void TakeStateFrom(const GameBoard& other);
    void NewPiece(int column, bool levelStart);
    void HardLanding(Block& block, bool onFloor);
    void Death(Block& block);
    void ExplodeGroup(std::vector<Block*>& hit);
    void SetDying(Block& block, float delay, std::vector<Block*>& hit);
    int RandomInt(int lo, int hi);
    float RandomReal(float lo, float hi);
    bool CellVisited(const Cell& cell) const;

    std::vector<BoardEvent> mEvents;
    // Scratch of the matching pass, kept to avoid allocating in every step.
    std::deque<Cell> mSearch;
    std::vector<Cell> mAbove;
    std::vector<Block*> mHit;
    std::array<uint8_t, kBoardCells> mVisitedMask{};
    std::vector<std::unique_ptr<UndoStep>> mUndoSteps;
};

} // namespace KV
