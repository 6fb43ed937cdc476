#pragma once

#include "GameClasses/Animation.h"

#include <SFML/Graphics/Rect.hpp>

#include <cstdint>
#include <memory>

namespace KV
{

// Behaviour of a block; the type code (0..10) picks the look, the kind picks the rules.
enum BlockKind : int32_t
{
    Colour = 0,
    Fragile = 1,
    Metal = 2,
    RowClear = 3,
    Bomb = 4
};

// Type codes of the well and of the level file.
enum BlockType : int32_t
{
    TypeRed = 0,
    TypeCyan = 1,
    TypeYellow = 2,
    TypeOrange = 3,
    TypeFragile = 4,
    TypeMetal = 5,
    TypeRowClear = 6,
    TypeRedBomb = 7,
    TypeCyanBomb = 8,
    TypeYellowBomb = 9,
    TypeOrangeBomb = 10,
    BlockTypeCount = 11
};

// Texture key and sheet file of a block type (the gameplay screen loads them; the rules only
// name them). Empty texts for a code outside 0..10.
const char* BlockTextureKey(int type);
const char* BlockTextureFile(int type);
// The colour a block matches with: its type, or type - 7 for bombs.
int BlockMatchColour(int type);
// Kind of a type code as the block factory sets it (Colour for 0..3).
BlockKind KindOfType(int type);

// One block of the well or of the preview row. Pure data plus its frame animation: the
// texture is attached by whoever draws it, through BlockTextureKey(mType).
class Block
{
public:
    Block() = default;
    Block(const Block& other);
    Block& operator=(const Block&) = delete;
    virtual ~Block() = default;

    // Resting: not moving, not dying, not hanging and settled. The lose and Puzzle tests only
    // count resting blocks.
    bool AtRest() const { return mVelocity <= 0.f && !mDying && mHangTime <= 0.f && mSettled; }
    int Column() const { return static_cast<int>(mRect.left / 50.0f); }
    int Row() const { return static_cast<int>(mRect.top / 50.0f); }

    std::unique_ptr<Animation> mAnimation;
    int32_t mKind = Colour;
    int32_t mType = -1;
    sf::FloatRect mRect;
    float mVelocity = 0.f;
    float mScaleX = 1.f;
    float mScaleY = 1.f;
    bool mFreeFall = true;
    bool mSettled = false;
    uint32_t mIdleInterval = 0;
    uint32_t mPulseInterval = 0;
    // The idle and pulse timers, in milliseconds; the owner advances them by its step.
    double mIdleClockMs = 0.0;
    double mPulseClockMs = 0.0;
    float mPulse = 1.f;
    int32_t mPoints = 0;
    bool mDying = false;
    float mDeathDelay = 0.f;
    float mHangTime = 0.f;
    bool mRemoved = false;
};

} // namespace KV
