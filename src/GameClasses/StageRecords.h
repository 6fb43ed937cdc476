#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace KV
{

// The best a player did on one stage.
struct StageRecord
{
    int32_t score = 0;
    int32_t timeLeft = 0; // Arcade: most seconds left at the win
    bool clean = false;   // Puzzle: solved once without a hint or an undo
    int32_t stars = 0;    // most stars earned, 1..3
};

// One won stage, as the rules saw it end.
struct StageResult
{
    int mode = 0;
    int index = 0;
    int32_t score = 0;
    int32_t timeLeft = 0;
    int32_t limit = 0; // the stage's clock (Arcade) or drops (Puzzle)
    int32_t undos = 0;
    int32_t hints = 0;
    // Arcade: the stage's own goals in seconds left (see StarGoals); 0 uses shares of the clock.
    int32_t threeStarTime = 0;
    int32_t twoStarTime = 0;
};

// The personal records of every stage won so far, with their stars, and their text form (the
// game keeps it in "records.kvs" next to the save game; the file is written by the game, not
// here). Stages are known by mode and index.
class StageRecords
{
public:
    static constexpr int kVersion = 1;
    // Arcade stars by the share of the stage's clock left at the win, for a stage without
    // goals of its own.
    static constexpr float kThreeStarShare = 0.5f;
    static constexpr float kTwoStarShare = 0.2f;

    // What a win changed.
    struct Update
    {
        bool hadRecord = false;
        StageRecord before; // the record before this win (when there was one)
        StageRecord after;
        int32_t stars = 0;     // earned by this win
        bool improved = false; // a previous record was beaten (or the first one set)
    };

    // Stars for a win: Arcade by the time left against the stage's goals (or its clock);
    // Puzzle 3 without any help, 2 with one undo and no hint, 1 otherwise.
    static int32_t Stars(const StageResult& result);

    const StageRecord* Find(int mode, int index) const;
    Update Submit(const StageResult& result);

    std::string Encode() const;
    // Replaces the records with those of `text`; false (records untouched, `why` says what) for
    // a text that is not a records file of a version this game reads.
    bool Decode(const std::string& text, std::string& why);

    std::map<std::pair<int, int>, StageRecord> mStages;
};

} // namespace KV
