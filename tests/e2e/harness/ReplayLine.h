#pragma once

// A recorded line of play and its trace, shared by the headless player (tilvan_replay) and the
// game's harness, so both write byte-identical traces when they play the same game.
#include "GameClasses/GameBoard.h"
#include "GameClasses/GameModel.h"
#include "GameClasses/LevelSimulation.h"

#include <functional>
#include <iomanip>
#include <istream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace KV
{
namespace replay
{

// One move per line: "wait column swap" (column -1: a wait alone).
inline void WriteLine(std::ostream& out, const std::vector<PlayerMove>& moves)
{
    for (const PlayerMove& m : moves)
        out << m.waitUpdates << ' ' << m.column << ' ' << (m.swap ? 1 : 0) << '\n';
}

inline std::vector<PlayerMove> ReadLine(std::istream& in)
{
    std::vector<PlayerMove> moves;
    PlayerMove m;
    int swap = 0;
    while (in >> m.waitUpdates >> m.column >> swap)
    {
        m.swap = swap != 0;
        moves.push_back(m);
    }
    return moves;
}

// Everything the rules decide, at one moment: the counters, the result, the selector, the
// queue, the shakes the lose and Puzzle tests look at, the preview row, every block of the well (type, place,
// speed, state) in order, and a fingerprint of the generator, so that both runs must also have drawn the same
// numbers.
inline std::string Trace(const std::string& tag, long updates, const GameBoard& board, const GameModel& model,
                         const std::mt19937& random)
{
    std::ostringstream o;
    o << std::setprecision(9);
    o << tag << " update " << updates << " result " << board.mResult << " score " << model.mScore << " shown "
      << model.mShownScore << " moves " << model.mMovesLeft << " time " << model.mTimeLeft << " destroy "
      << model.mDestroyLeft << " chain " << model.mChain << " selector " << board.mSelectorColumn << " queue "
      << static_cast<int>(board.mQueueIndex) << " shake " << board.mShakeStrength << ' ' << board.mShakeX
      << ' ' << board.mShakeY << " blast " << board.mBlastStrength << " swap " << board.mSwapTimer
      << " preview";
    for (const auto& p : board.mPreview)
        o << ' ' << (p ? p->mType : -1);
    o << " blocks " << board.mBlocks.size() << ':';
    for (const auto& b : board.mBlocks)
        o << ' ' << b->mType << '@' << b->mRect.left << ',' << b->mRect.top << 'v' << b->mVelocity
          << (b->mDying ? "d" : "") << (b->AtRest() ? "" : "m");
    std::ostringstream state;
    state << random;
    o << " rng " << std::hex << std::hash<std::string>()(state.str());
    return o.str();
}

} // namespace replay
} // namespace KV
