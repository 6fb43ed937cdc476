#pragma once

// Small hand-made wells for the rules' tests: a level from rows of level-source characters and a
// game model, generator and well around it.
#include "Classes/GameCore.h"
#include "GameClasses/GameBoard.h"
#include "GameClasses/LevelSource.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace KV
{
namespace test
{
inline constexpr float kDt = 1.f / 120.f;

// A level from 11 board rows (top first) and, optionally, 11 spawn rows, in the level source
// characters (. R C Y O F M X r c y o).
inline LevelRecord MakeLevel(const std::vector<std::string>& board,
                             const std::vector<std::string>& spawn = {}, int limit = 60, int destroy = 10,
                             const std::string& colours = "RCYO")
{
    LevelRecord r;
    r.limit = static_cast<int16_t>(limit);
    r.destroyCount = static_cast<int16_t>(destroy);
    r.initialBoard.fill(kEmptyCell);
    r.spawnGrid.fill(kEmptyCell);
    for (char ch : colours)
        r.colourFlags[LevelSource::CodeOf(ch)] = 1;
    auto fill = [](std::array<uint8_t, kBoardCells>& grid, const std::vector<std::string>& rows)
    {
        // Rows are given bottom-aligned: the last string is row 10.
        const int first = kBoardRows - static_cast<int>(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            for (int c = 0; c < kBoardColumns; ++c)
                grid[(first + static_cast<int>(i)) * kBoardColumns + c] = LevelSource::CodeOf(rows[i][c]);
    };
    fill(r.initialBoard, board);
    fill(r.spawnGrid, spawn);
    return r;
}

struct Well
{
    GameCore model;
    std::mt19937 rng{7};
    std::vector<int32_t> messages;
    GameBoard board{&model, &rng, &messages};

    explicit Well(const LevelRecord& level, int mode = Arcade)
        : Well(std::vector<LevelRecord>{level}, mode, 0)
    {
    }
    // Several levels of one mode, starting the one at `index`.
    Well(const std::vector<LevelRecord>& levels, int mode, int index)
    {
        model.UseLevels(mode == Arcade ? levels : std::vector<LevelRecord>{},
                        mode == Puzzle ? levels : std::vector<LevelRecord>{});
        model.mGameMode = mode;
        model.mLevelIndex = index;
        board.StartLevel();
    }
    Block& Add(int type, int column, float top, float velocity)
    {
        auto b = board.CreateBlock(type, Colour);
        b->mRect = sf::FloatRect(50.f * column, top, 50.f, 50.f);
        b->mVelocity = velocity;
        board.mBlocks.push_back(std::move(b));
        return *board.mBlocks.back();
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            board.PhysicsStep();
    }
    // Physics until nothing moves, hangs or dies any more.
    int Settle(int limit = 3000)
    {
        for (int i = 0; i < limit; ++i)
        {
            board.PhysicsStep();
            bool busy = !board.mBoardStill || !board.mLanded.empty();
            for (const auto& b : board.mBlocks)
                busy = busy || b->mDying || b->mHangTime > 0.f;
            if (!busy)
                return i + 1;
        }
        return -1;
    }
    Block* At(int column, int row)
    {
        for (auto& b : board.mBlocks)
            if (b->Column() == column && b->Row() == row && b->mRect.top == 50.f * row)
                return b.get();
        return nullptr;
    }
    int Count(int32_t code) const
    {
        return static_cast<int>(std::count(messages.begin(), messages.end(), code));
    }
};

inline const std::vector<std::string> kEmpty = {"......"};

} // namespace test
} // namespace KV
