/*
 * Maps type codes to textures, matching colours and kinds, and copies blocks. The lookups accept
 * codes out of range, such as the -1 of a fresh block.
 */
#include "GameClasses/Block.h"

namespace KV
{

namespace
{
// Both tables are indexed by type code, so their order must follow BlockType.
const char* const kTextureKeys[BlockTypeCount] = {
    "block_anim_1", "block_anim_2", "block_anim_3", "block_anim_4",  "block_anim_5", "block_anim_6",
    "block_anim_7", "block_anim_8", "block_anim_9", "block_anim_10", "block_anim_11"};
const char* const kTextureFiles[BlockTypeCount] = {
    "block_anim_red.png", "block_anim_cyan.png",  "block_anim_yellow.png", "block_anim_orange.png",
    "block_fragile.png",  "block_metal.png",      "block_anim_rowc.png",   "bomb_anim_red.png",
    "bomb_anim_cyan.png", "bomb_anim_yellow.png", "bomb_anim_orange.png"};
} // namespace

const char* BlockTextureKey(int type)
{
    return type >= 0 && type < BlockTypeCount ? kTextureKeys[type] : "";
}

const char* BlockTextureFile(int type)
{
    return type >= 0 && type < BlockTypeCount ? kTextureFiles[type] : "";
}

int BlockMatchColour(int type)
{
    // A yellow bomb, 9, matches as 2, the yellow block.
    return type >= TypeRedBomb ? type - 7 : type;
}

BlockKind KindOfType(int type)
{
    switch (type)
    {
    case TypeFragile:
        return Fragile;
    case TypeMetal:
        return Metal;
    case TypeRowClear:
        return RowClear;
    case TypeRedBomb:
    case TypeCyanBomb:
    case TypeYellowBomb:
    case TypeOrangeBomb:
        return Bomb;
    // Codes outside the known range also end up here as Colour.
    default:
        return Colour;
    }
}

// The animation is cloned so that a copy steps on its own. Every field is listed by hand: a new
// one left out here would silently take its default in copies.
Block::Block(const Block& other)
    : mAnimation(other.mAnimation ? std::make_unique<Animation>(*other.mAnimation) : nullptr),
      mKind(other.mKind), mType(other.mType), mRect(other.mRect), mVelocity(other.mVelocity),
      mScaleX(other.mScaleX), mScaleY(other.mScaleY), mFreeFall(other.mFreeFall), mSettled(other.mSettled),
      mIdleInterval(other.mIdleInterval), mPulseInterval(other.mPulseInterval),
      mIdleClockMs(other.mIdleClockMs), mPulseClockMs(other.mPulseClockMs), mPulse(other.mPulse),
      mPoints(other.mPoints), mDying(other.mDying), mDeathDelay(other.mDeathDelay),
      mHangTime(other.mHangTime), mRemoved(other.mRemoved)
{
}

} // namespace KV
