#pragma once

#include "GameClasses/LevelSimulation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KV
{

struct BackwardOptions
{
    uint32_t seed = 1;
    int moves = 7;          // drops of the line, which the level then needs exactly
    int colours = 4;        // colours in play, 1..4
    int count = 1;          // proposals to print
    long maxLines = 10;     // most winning lines a proposal may have
    long maxPositions = 400000; // proof budget of one proposal
    int maxWellBlocks = 40; // most blocks of the starting well
    int decoyTries = 4;     // choices of the unused pieces tried per line
    long maxTries = 100000; // lines built before giving up
    // Three of the unused pieces in a colour of their own (the next after the line's colours):
    // traps that strand their colour, which also keeps the search small.
    bool decoysOwnColour = false;
    bool verbose = false; // say why each proposal was dropped
    // Drops a proposal may leave spare: the well may be emptied that many drops early (the
    // line must then still end in an empty well after all of them).
    int spare = 0;
};

// Prints Puzzle levels built backwards from a line of drops (see the source for how).
// Returns 0 when at least one was found.
int GenerateBackwards(const BackwardOptions& options);

// A line of drops as the tool prints it: columns counted from 1, "s" after a swapped drop.
std::string Describe(const std::vector<PlayerMove>& moves);

} // namespace KV
