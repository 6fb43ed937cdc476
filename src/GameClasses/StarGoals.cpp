/*
 * Reads, writes and looks up the seconds each Arcade stage asks for its stars, and derives such
 * goals from a measured time. Decode collects a whole text in a local map and replaces the current
 * goals only after its last line has passed. Encode writes the same line format, with "#" lines
 * that Decode skips.
 */
#include "GameClasses/StarGoals.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

namespace KV
{
namespace
{
bool Number(const std::string& field, int32_t& value)
{
    // At most six digits keeps stoi within int32_t; a sign or a decimal point is refused.
    if (field.empty() || field.size() > 6 || field.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(field);
    return true;
}
} // namespace

bool StarGoals::Decode(const std::string& text, std::string& why)
{
    std::map<int, ArcadeStarGoal> goals;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        // A blank line of a file with CR LF endings would otherwise count as content and be
        // refused for having no fields.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;)
            fields.push_back(w);
        int32_t stage = 0;
        ArcadeStarGoal goal;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (fields.size() != 4 || fields[0] != "arcade")
        {
            why = where + "expected \"arcade STAGE THREE TWO\"";
            return false;
        }
        if (!Number(fields[1], stage) || !Number(fields[2], goal.three) || !Number(fields[3], goal.two) ||
            stage < 1)
        {
            why = where + "stage and seconds must be whole numbers, the stage from 1";
            return false;
        }
        if (goal.two < 1 || goal.three < goal.two)
        {
            why = where + "needs THREE >= TWO >= 1";
            return false;
        }
        // emplace leaves an existing entry alone and reports false, so a repeated stage is an
        // error rather than a silent replacement.
        if (!goals.emplace(stage - 1, goal).second)
        {
            why = where + "stage " + std::to_string(stage) + " has a goal already";
            return false;
        }
    }
    mArcade = std::move(goals);
    return true;
}

std::string StarGoals::Encode() const
{
    std::string text = "# Arcade star goals: stage, seconds left for three stars, for two stars.\n"
                       "# Written by the level tool from the scripted player's measured margins.\n";
    for (const auto& [index, goal] : mArcade)
        text += "arcade " + std::to_string(index + 1) + " " + std::to_string(goal.three) + " " +
                std::to_string(goal.two) + "\n";
    return text;
}

const ArcadeStarGoal* StarGoals::Arcade(int index) const
{
    const auto it = mArcade.find(index);
    return it == mArcade.end() ? nullptr : &it->second;
}

ArcadeStarGoal StarGoals::FromScriptedMargin(double secondsLeft)
{
    ArcadeStarGoal goal;
    // The lower bounds keep three above two and two at 1 or more, as Decode demands. 40 seconds
    // give 8 and 20; 1 second rounds to 0 and 1 and is raised to 1 and 2.
    goal.two = std::max(1, static_cast<int32_t>(std::lround(secondsLeft / 5.0)));
    goal.three = std::max(goal.two + 1, static_cast<int32_t>(std::lround(secondsLeft / 2.0)));
    return goal;
}

} // namespace KV
