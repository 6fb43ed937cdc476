// The physics step and the matching pass of the well.
#include "GameClasses/GameBoard.h"
#include "GameClasses/GameModel.h"

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{
// Each falling update sets v = (v + 12) * 1.08: from rest 12.96, then about 26.96. A block passes
// kHardSpeed in its ninth update, some 6 pixels down, so a fall of a whole cell onto something at
// rest is a hard landing.
constexpr float kGravityAdd = 12.f;
constexpr float kGravityFactor = 1.08f;
constexpr float kMaxSpeed = 1300.f;
constexpr float kHardSpeed = 150.f;
constexpr float kStillSpeed = 0.5f;
constexpr float kShake = 9.45f;
// Counts down by 1/60 per update, so it lasts 99 updates. The longest death delay, 10/14 + 0.6 =
// 1.314 in row 10, is shorter, so a hanging block waits until the group below it is gone.
constexpr float kHangTime = 1.635f;
constexpr float kPi = 3.14159265358979f;

// Positive overlap area; touching edges do not count.
bool Overlap(const sf::FloatRect& a, const sf::FloatRect& b)
{
    const float left = std::max(a.left, b.left);
    const float right = std::min(a.left + a.width, b.left + b.width);
    const float top = std::max(a.top, b.top);
    const float bottom = std::min(a.top + a.height, b.top + b.height);
    return left < right && top < bottom;
}

int ColumnOf(const Block& b)
{
    return static_cast<int>(b.mRect.left / 50.0);
}
int RowOf(const Block& b)
{
    // Truncation assigns a block between two rows to the upper one: top 149 gives row 2.
    return static_cast<int>(b.mRect.top / 50.0f);
}
bool OnBoard(int c, int r)
{
    return c >= 0 && c < kBoardColumns && r >= 0 && r < kBoardRows;
}
} // namespace

// Callers snap the block into place first and clear its velocity afterwards, because both the
// landed cell and the impact speed are read here.
void GameBoard::HardLanding(Block& block, bool onFloor)
{
    const float v = block.mVelocity;
    if (!onFloor)
        Post(SoundHit);
    mShakeY = onFloor ? v / 31.f : v / 34.f;
    mShakeStrength = kShake;
    block.mScaleX = 0.8f;
    // Faster landings squash more: 650 gives 0.675 and the top speed of 1300 gives 0.35.
    // PhysicsStep eases the scale back to 1.
    block.mScaleY = 1.f - v / 1300.f * 0.65f;
    // This is how a block becomes a seed for MatchingPass; a softer landing adds none.
    mLanded.push_back(Cell{ColumnOf(block), onFloor ? 10 : RowOf(block)});
    BoardEvent e{BoardEventType::HardLanding, block.mType, block.mKind, block.mRect.left, block.mRect.top};
    e.mSpeed = v;
    e.mOnFloor = onFloor;
    mEvents.push_back(e);
}

// Completes a death once its delay has run out. The block is only flagged here; PhysicsStep erases
// it after its loops, which still hold pointers to it.
void GameBoard::Death(Block& block)
{
    switch (block.mKind)
    {
    case Colour:
        Post(SoundExplosion);
        if (mModel->mGameMode == Arcade)
            mModel->mDestroyLeft -= 1;
        break;
    case RowClear:
        mBlastX = 7.f;
        mBlastY = 9.f;
        mBlastStrength = kShake;
        Post(SoundRowClear);
        break;
    case Bomb:
        mBlastX = 7.f;
        mBlastY = 9.f;
        mBlastStrength = kShake;
        Post(SoundBomb);
        break;
    default:
        break;
    }
    mEvents.push_back(
        BoardEvent{BoardEventType::BlockDied, block.mType, block.mKind, block.mRect.left, block.mRect.top});
    block.mRemoved = true;
    mModel->mScore += block.mPoints;

    // Every death shakes the screen and may start the colour-split flash.
    mShakeX = 6.f;
    // Tested before the strength is renewed below, so a strong shake in progress keeps its
    // vertical offset.
    if (mShakeStrength <= 1.5f)
        mShakeY = -8.f;
    mShakeStrength = kShake;
    // RowClear and Bomb have set their own offsets above, so this default applies only when no
    // blast is active.
    if (mBlastX == 0.f)
        mBlastX = -12.f;
    if (mBlastY == 0.f)
        mBlastY = 9.f;
    if (mBlastStrength <= 0.5f)
        mBlastStrength = kShake;
    if (mSplitPhase >= 2.945243112740431f)
    {
        // The flash restarts only once the previous one is nearly over, 29 updates after its
        // start, so a burst of many blocks does not keep resetting it. The offsets come from the
        // same generator as the pieces and therefore affect a replay.
        mSplitPhase = kPi / 2.f;
        for (auto& offset : mSplitOffsets)
        {
            offset.x = RandomReal(-0.1f, 0.1f);
            offset.y = RandomReal(-0.1f, 0.1f);
        }
    }
}

void GameBoard::PhysicsStep()
{
    // Blocks do not change column while falling, so each one is tested only against its own
    // column.
    for (auto& list : mColumns)
        list.clear();
    for (auto& b : mBlocks)
    {
        const int c = ColumnOf(*b);
        if (c >= 0 && c < kBoardColumns)
            mColumns[c].push_back(b.get());
    }
    mBoardStill = true;
    for (auto& column : mGrid)
        column.fill(nullptr);

    bool anyRemoved = false;
    for (int c = 0; c < kBoardColumns; ++c)
    {
        for (Block* m : mColumns[c])
        {
            if (m->mHangTime > 0.f)
                m->mHangTime = std::max(m->mHangTime - 2.f * kStep, 0.f);
            if (m->mDying)
            {
                m->mDeathDelay -= 2.f * kStep;
                if (m->mDeathDelay <= 0.f)
                {
                    Death(*m);
                    anyRemoved = true;
                    // Skipping the rest keeps the dead block out of mGrid, where its pointer would
                    // dangle after the erase below.
                    continue;
                }
            }
            m->mSettled = m->mKind != Colour;
            m->mFreeFall = true;
            bool falling = true;
            if (m->mKind == Metal)
                falling = false;
            else if (m->mRect.top < kFloor)
            {
                for (Block* p : mColumns[c])
                {
                    // A block already dead in this update is still listed but supports nothing.
                    // Blocks higher up are passed over, so a block cannot rest on one above it.
                    if (p == m || p->mRemoved ||
                        static_cast<int>(p->mRect.top) < static_cast<int>(m->mRect.top))
                        continue;
                    // The probe starts where the block would be next and is one pixel taller than
                    // a cell. With tops at 400 and 450 it spans 400 to 451 and finds the support;
                    // at 50 high the edges would only touch, which Overlap does not count.
                    const sf::FloatRect probe(m->mRect.left,
                                              std::min(m->mRect.top + kStep * m->mVelocity, kFloor),
                                              m->mRect.width, kCell + 1.f);
                    if (!Overlap(probe, p->mRect))
                        continue;
                    m->mRect.top = p->mRect.top - kCell;
                    if (m->mVelocity > kHardSpeed && p->mVelocity < kStillSpeed)
                        HardLanding(*m, false);
                    if (p->mVelocity < kStillSpeed)
                    {
                        m->mSettled = true;
                        m->mVelocity = 0.f;
                    }
                    else
                    {
                        // Riding on a block that still moves.
                        m->mFreeFall = false;
                        // Taking over the lower block's speed keeps a falling stack together
                        // instead of letting the upper block gather speed on its own.
                        m->mVelocity = p->mVelocity;
                        m->mSettled = true;
                    }
                    falling = false;
                }
            }
            else
            {
                m->mRect.top = kFloor;
                if (m->mVelocity >= kHardSpeed)
                    HardLanding(*m, true);
                m->mSettled = true;
                m->mVelocity = 0.f;
                falling = false;
            }

            if (m->mHangTime > 0.f || !falling)
            {
                // The grid takes blocks that are supported, riding or hanging, including dying
                // ones, which hold up their neighbours until they are gone.
                const int gc = ColumnOf(*m);
                const int gr = RowOf(*m);
                if (OnBoard(gc, gr))
                    mGrid[gc][gr] = m;
            }
            else
            {
                m->mVelocity = std::min((m->mVelocity + kGravityAdd) * kGravityFactor, kMaxSpeed);
                m->mRect.top = std::min(m->mRect.top + m->mVelocity * kStep, kFloor);
                // One falling block is enough to put matching off for this update.
                mBoardStill = false;
            }

            if (m->mScaleX < 1.f || m->mScaleY < 1.f)
            {
                // X regains a quarter of the missing part per update, so 0.8 becomes 0.85, then
                // 0.8875. The steps keep shrinking, so the snap at 0.99 is what ends them.
                m->mScaleX = std::min(m->mScaleX + (1.f - m->mScaleX) * 0.25f, 1.f);
                m->mScaleY = std::min(m->mScaleY + (1.f - m->mScaleY) / 3.6f, 1.f);
                if (m->mScaleX >= 0.99f)
                    m->mScaleX = 1.f;
                if (m->mScaleY >= 0.99f)
                    m->mScaleY = 1.f;
                if (m->mAnimation)
                    m->mAnimation->mScale = sf::Vector2f(m->mScaleX, m->mScaleY);
            }
        }
    }

    if (anyRemoved)
        mBlocks.erase(std::remove_if(mBlocks.begin(), mBlocks.end(),
                                     [](const std::unique_ptr<Block>& b) { return b->mRemoved; }),
                      mBlocks.end());
    // Runs after the erase and only when nothing fell, so groups are judged on a complete grid.
    if (mBoardStill)
        MatchingPass();
}

bool GameBoard::CellVisited(const Cell& cell) const
{
    // Does no range check, so callers test OnBoard first.
    return mVisitedMask[cell.r * kBoardColumns + cell.c] != 0;
}

void GameBoard::SetDying(Block& block, float delay, std::vector<Block*>& hit)
{
    block.mDying = true;
    block.mDeathDelay = delay;
    hit.push_back(&block);
}

// Acts only on cells in mGroup. A bomb or RowClear block merely caught in another's blast dies
// without setting off its own.
void GameBoard::ExplodeGroup(std::vector<Block*>& hit)
{
    for (const Cell& cell : mGroup)
    {
        Block* b = mGrid[cell.c][cell.r];
        if (!b)
            continue;
        switch (b->mKind)
        {
        case Colour:
        case Fragile:
            b->mDying = true;
            if (b->mKind == Colour && b->mAnimation)
                b->mAnimation->PlaySequence("death");
            // Lower rows die later, so a group bursts from the top down: row 3 waits 3/14 + 0.6 =
            // 0.814, which at 1/60 per update is 49 updates.
            b->mDeathDelay = (b->mRect.top / 50.f) / 14.f + 0.6f;
            hit.push_back(b);
            break;
        case RowClear:
            if (b->mAnimation)
                b->mAnimation->PlaySequence("death");
            // The row includes the RowClear block itself, so this loop marks it as dying too.
            for (int c = 0; c < kBoardColumns; ++c)
            {
                Block* v = mGrid[c][cell.r];
                if (v && v->mKind != Metal)
                    SetDying(*v, (v->mRect.top / 50.f) / 14.f + 0.55f, hit);
            }
            break;
        case Bomb:
        {
            if (b->mAnimation)
                b->mAnimation->PlaySequence("death");
            // Every victim of one bomb shares the delay of the first scanned cell that is on
            // the board and holds no metal block (an empty cell counts).
            float d = 0.f;
            bool haveD = false;
            for (int r = cell.r - 1; r <= cell.r + 1; ++r)
                for (int c = cell.c - 1; c <= cell.c + 1; ++c)
                {
                    if (!OnBoard(c, r))
                        continue;
                    Block* v = mGrid[c][r];
                    if (v && v->mKind == Metal)
                        continue;
                    if (!haveD)
                    {
                        // A bomb in row 5 normally takes row 4 and gets 4/14; in row 0 the row
                        // above is off the board, so d is 0. The bomb's own cell qualifies at the
                        // latest, so a value is always found.
                        d = static_cast<float>(r) / 14.f;
                        haveD = true;
                    }
                }
            for (int r = cell.r - 1; r <= cell.r + 1; ++r)
                for (int c = cell.c - 1; c <= cell.c + 1; ++c)
                {
                    if (!OnBoard(c, r))
                        continue;
                    Block* v = mGrid[c][r];
                    if (v && v->mKind != Metal)
                        SetDying(*v, d + 0.55f, hit);
                }
            break;
        }
        default:
            break;
        }
    }
}

// Takes the landed cells as seeds, flood-fills the matching neighbours of each and explodes groups
// of four or more, or any group whose seed is a RowClear block.
void GameBoard::MatchingPass()
{
    GameModel& model = *mModel;
    // Reset on every pass, so the chain counts groups exploded in the same pass, not later
    // cascades.
    model.mChain = 0;
    int total = 0;
    mHit.clear();
    mAbove.clear();
    mSearch.clear();
    mVisited.clear();
    // The marks last for the whole pass. If two blocks of one group landed together, the second
    // seed finds its neighbours visited, stops at a count of 1 and does not score the group again.
    mVisitedMask.fill(0);
    // The order matters: index 2 has to be the cell above, because the di == 2 test below collects
    // hanging blocks by it.
    if (mDirections.empty())
        mDirections = {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}};

    while (!mLanded.empty())
    {
        const Cell seed = mLanded.front();
        mLanded.pop_front();
        if (!OnBoard(seed.c, seed.r) || !mGrid[seed.c][seed.r])
            break; // the rest waits for a later pass
        const int t = mGrid[seed.c][seed.r]->mType;
        if (t == TypeFragile || t == TypeMetal)
            continue;
        const bool rowClear = t == TypeRowClear;
        const int seedColour = BlockMatchColour(t);

        mSearch.clear();
        mSearch.push_back(seed);
        mGroup.clear();
        int count = 1;
        while (!mSearch.empty())
        {
            const Cell p = mSearch.front();
            mSearch.pop_front();
            mVisited.push_back(p);
            mVisitedMask[p.r * kBoardColumns + p.c] = 1;
            mGroup.push_back(p);
            for (std::size_t di = 0; di < mDirections.size(); ++di)
            {
                const Cell q{p.c + mDirections[di].c, p.r + mDirections[di].r};
                if (!OnBoard(q.c, q.r) || !mGrid[q.c][q.r] || CellVisited(q))
                    continue;
                const Block& n = *mGrid[q.c][q.r];
                const int nc = BlockMatchColour(n.mType);
                if (nc == seedColour)
                {
                    mSearch.push_back(q);
                    // Cells are marked when taken from the queue, so one reached from two sides
                    // counts twice: a square of four gives 5. That needs a closed loop of at least
                    // four cells, so the test for four still holds.
                    ++count;
                }
                else if (n.mKind == Fragile)
                {
                    // Fragile blocks go with the group but do not spread it.
                    mGroup.push_back(q);
                    mVisited.push_back(q);
                    mVisitedMask[q.r * kBoardColumns + q.c] = 1;
                }
                // Only a Colour block of another colour directly above a member is noted; blocks
                // stacked on it are held up by it while it hangs.
                if (di == 2 && n.mKind == Colour && nc != seedColour &&
                    std::find(mAbove.begin(), mAbove.end(), q) == mAbove.end())
                    mAbove.push_back(q);
            }
        }
        if (count >= 4 || rowClear)
        {
            ExplodeGroup(mHit);
            total += count;
            model.mChain += 1;
            for (const Cell& a : mAbove)
                if (Block* b = mGrid[a.c][a.r])
                    b->mHangTime = kHangTime;
        }
    }
    // Points wait until all seeds are done because the final chain applies to every group: one
    // group gives 50 per Colour block, two in one pass give 100 each. Death adds them to the
    // score.
    if (model.mChain >= 1 && total > 0)
        for (Block* b : mHit)
            if (b->mKind == Colour)
                b->mPoints = 50 * model.mChain;
}

} // namespace KV
