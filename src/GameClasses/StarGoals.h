#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace KV
{

// Seconds left at the win that an Arcade stage asks for its three and its two stars.
struct ArcadeStarGoal
{
    int32_t three = 0;
    int32_t two = 0;
};

// The Arcade stages' own star goals. A fixed share of the clock cannot serve the whole series:
// the late stages are tuned so that even the scripted player finishes with a sliver of its
// clock, which would leave them one star for anybody. So the level tool measures each stage and
// writes "stargoals.txt" next to levels.dat (levels.dat itself keeps its format):
//
//     # comment
//     arcade STAGE THREE TWO        stage numbered from 1, seconds left, THREE >= TWO >= 1
//
// A stage without a line (or a game without the file) falls back to shares of its clock.
class StarGoals
{
public:
    static constexpr const char* kFileName = "stargoals.txt";

    // Replaces the goals with those of `text`; false (goals untouched, `why` names the line and
    // what is wrong with it) for a text that is not a goals file.
    bool Decode(const std::string& text, std::string& why);
    std::string Encode() const;
    // The goal of the Arcade stage at `index` (from 0); null when it has none.
    const ArcadeStarGoal* Arcade(int index) const;
    // The goals the level tool sets from the scripted player's mean seconds left: half of them
    // for three stars, a fifth for two, so the first stages ask for about what a fixed share
    // of the clock did and the last ones stay within reach of a good player.
    static ArcadeStarGoal FromScriptedMargin(double secondsLeft);

    std::map<int, ArcadeStarGoal> mArcade; // by stage index from 0
};

} // namespace KV
