/*
 * Lists the stages of both modes in two scrolling columns and starts the chosen one. HandleInput
 * moves the selection and settles mShownBlock; Update turns that block into mTarget and eases
 * mScroll towards it; CardRect and DrawCard both place cards from mScroll, so hits match the
 * picture. Leaving goes through mLeaving and mPendingTarget: the list scrolls away first, and
 * Update switches screens once the scroll and the screen fade are done. With the software
 * renderer, Draw collects captions and stars without the scroll and hands them to mCaptions, to be
 * drawn at the current offset.
 */
#include "screens/MenuLevelSelect.h"

#include "Classes/AssetManager.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/ScreenManager.h"
#include "Effects/LinearPath.h"
#include "Effects/SparseSprite.h"
#include "Platform/Gamepad.h"
#include "screens/StarShape.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace KV
{

namespace
{
// Integer division puts rows 0 to kBlockSize - 1 in block 0 and the next kBlockSize rows in block
// 1. The row must not be negative; ClampSelection sees to that for the selection.
int BlockOf(int row)
{
    return row / MenuLevelSelect::kBlockSize;
}
} // namespace

// Distance of a card's top from the top of the list: full card heights plus one kBlockGap for each
// block that lies before the row's own.
float MenuLevelSelect::CardOffset(int row)
{
    return kCardHeight * row + kBlockGap * static_cast<float>(BlockOf(row));
}

float MenuLevelSelect::BlockTarget(int block)
{
    const float b = static_cast<float>(block);
    // The bracket is the offset of the block's first card plus two and a half cards, negated to
    // pull the list up. Once the scroll has settled, that card's top rests at mCenterY + 5 - 2.5 *
    // kCardHeight, whichever block is shown.
    return 5.f - (kCardHeight * kBlockSize * b + kBlockGap * b + kCardHeight * 2.5f);
}

void MenuLevelSelect::LoadContent()
{
    mCore->mLog << "MenuLevelSelect::LoadContent() Loading content..." << std::endl;
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenterX = size.x * 0.5f;
    mCenterY = size.y * 0.5f;
    mLine = mAssetManager->LoadTexture("tex_vert_line", "verticalline.png", false)->GetSprite(false);
    mLine->setOrigin(0.f, 340.f);
    mLine->setPosition(mCenterX, mCenterY);
    mScroll = 0.f;
    mTarget = 0.f;
    mGameCore->LoadLevels("data/levels.dat");
    mArcadeCount = mGameCore->GetLevelCount(Arcade);
    mPuzzleCount = mGameCore->GetLevelCount(Puzzle);
    FontAsset* font = mAssetManager->LoadFont("font_square", "data/square.ttf");
    mFont = font->mLoaded ? font->mAsset.get() : nullptr;
    mSoundSelect = mAssetManager->LoadSound("sound_menu_sel", "data/menuSelected.wav");
    mSoundClick = mAssetManager->LoadSound("sound_menu_click", "data/menuClick.wav");
    mCore->mLog << "MenuLevelSelect::LoadContent() Content loaded" << std::endl;
}

void MenuLevelSelect::UnloadContent()
{
    mCore->mLog << "MenuLevelSelect::UnloadContent() Unloading content" << std::endl;
}

void MenuLevelSelect::UpdateLayout()
{
    const sf::Vector2u size = mCore->mWindow.getSize();
    mCenterX = size.x * 0.5f;
    mCenterY = size.y * 0.5f;
    mLine->setPosition(mCenterX, mCenterY);
}

void MenuLevelSelect::SelectStage(int column, int row)
{
    mSelectedColumn = column;
    mSelectedRow = row;
}

// Gives the index of the last playable row, not a number of stages: 0 means that the first stage
// is open, 3 that rows 0 to 3 are. Without save data or progress only the first stage is playable.
int MenuLevelSelect::Unlocked(int column) const
{
    const Progress* progress = mGameCore->mSaveData ? mGameCore->mSaveData->progress.get() : nullptr;
    if (!progress)
        return 0;
    return column == Arcade ? progress->unlockedArcade : progress->unlockedPuzzle;
}

int MenuLevelSelect::StageCount(int column) const
{
    return column == Arcade ? mArcadeCount : mPuzzleCount;
}

// Uses the same top as DrawCard. The columns start 30 pixels to either side of the middle, so no
// point lies in both.
sf::FloatRect MenuLevelSelect::CardRect(int column, int row) const
{
    const float top = CardOffset(row) + mCenterY + mScroll;
    if (column == Arcade)
        return sf::FloatRect(mCenterX - 30.f - kCardWidth, top, kCardWidth, kCardHitHeight);
    return sf::FloatRect(mCenterX + 30.f, top, kCardWidth, kCardHitHeight);
}

MenuLevelSelect::Limits MenuLevelSelect::CurrentLimits() const
{
    Limits limits;
    limits.count[Arcade] = mArcadeCount;
    limits.count[Puzzle] = mPuzzleCount;
    limits.unlocked[Arcade] = Unlocked(Arcade);
    limits.unlocked[Puzzle] = Unlocked(Puzzle);
    return limits;
}

// Brings the column into range first, since it indexes the counts. With 12 stages a row of 12
// becomes 11; an empty column gives row 0, which ChooseSelectedStage then refuses. Locked rows are
// not looked at here.
void MenuLevelSelect::ClampSelection(int& column, int& row, const Limits& limits)
{
    column = std::min(1, std::max(0, column));
    const int highest = limits.count[column] - 1;
    row = std::min(std::max(highest, 0), std::max(0, row));
}

void MenuLevelSelect::MoveSelection(int& column, int& row, Move move, const Limits& limits)
{
    switch (move)
    {
    case Move::Left:
        // Crossing over keeps the row, so it must exist and be open on the other side: with
        // limits.unlocked[Arcade] at 4, row 4 crosses and row 5 stays.
        if (column == Puzzle && row <= limits.count[Arcade] - 1 && row <= limits.unlocked[Arcade])
            column = Arcade;
        break;
    case Move::Right:
        if (column == Arcade && row <= limits.count[Puzzle] - 1 && row <= limits.unlocked[Puzzle])
            column = Puzzle;
        break;
    case Move::Up:
        // May reach -1 at the top; the clamp below turns that back into 0.
        --row;
        break;
    case Move::Down:
    {
        const int c = std::min(1, std::max(0, column));
        if (row < limits.count[c] - 1 && row < limits.unlocked[c])
            ++row;
        break;
    }
    }
    ClampSelection(column, row, limits);
}

// The first card starts at twice mCenterY plus 100, which is 100 pixels below the window's lower
// edge.
void MenuLevelSelect::OnActivate()
{
    // The cards start below and slide up into place.
    mScroll = mCenterY + 100.f;
    mLeaving = false;
    mPendingTarget = TargetNone;
    mTarget = 0.f;
    mPointer.Reset(sf::Mouse::getPosition(mCore->mWindow));
    // A stage set from outside (one past the last after the last win) is brought into range
    // quietly, before the first frame could count it as a move.
    ClampSelection(mSelectedColumn, mSelectedRow, CurrentLimits());
    mShownBlock = BlockOf(mSelectedRow);
    mScrollBlock = mShownBlock;
}

void MenuLevelSelect::OnDeactivate()
{
    mCaptions.Release();
}

void MenuLevelSelect::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

void MenuLevelSelect::ChooseSelectedStage()
{
    // A column without stages has nothing to start.
    if (mSelectedRow >= StageCount(mSelectedColumn) || mSelectedRow > Unlocked(mSelectedColumn))
        return;
    // The column number doubles as the game mode. Both values are copied now, so a later move of
    // the selection, which HandleInput still permits during the exit, does not change the stage
    // that starts.
    mGameCore->mGameMode = mSelectedColumn;
    mGameCore->mLevelIndex = mSelectedRow;
    mPendingTarget = TargetGame;
    mLeaving = true;
    mCore->StartScreenFade(1.f, 0.f, 1.f);
    mSoundSelect->Play(100.f, 1.f);
    mTarget = mCenterY + 100.f;
}

void MenuLevelSelect::HandleInput()
{
    InputManager& input = *mInputManager;
    // Once on the way out, a second choice would restart the fade or change the destination
    // half-way; the list only scrolls away.
    if (!mLeaving)
    {
        if (input.KeyPressed(sf::Keyboard::Escape) || input.PadButtonPressed(Gamepad::kBack) ||
            input.PadButtonPressed(Gamepad::kB))
        {
            mPendingTarget = TargetMainMenu;
            mLeaving = true;
            mTarget = mCenterY + 100.f;
        }
        else if (input.KeyPressed(sf::Keyboard::Return) || input.PadButtonPressed(Gamepad::kA))
            ChooseSelectedStage();
        else if (input.MouseButtonPressed(sf::Mouse::Left))
        {
            const sf::Vector2i p = sf::Mouse::getPosition(mCore->mWindow);
            // A click counts only on the selected card, and hovering is what selects it by mouse.
            // If that card belongs to a block other than the shown one, the first click scrolls to
            // its block and the next one starts it.
            if (CardRect(mSelectedColumn, mSelectedRow)
                    .contains(static_cast<float>(p.x), static_cast<float>(p.y)))
            {
                if (BlockOf(mSelectedRow) == mShownBlock)
                    ChooseSelectedStage();
                else
                    mScrollBlock = BlockOf(mSelectedRow);
            }
        }
    }

    const int oldColumn = mSelectedColumn;
    const int oldRow = mSelectedRow;
    const Limits limits = CurrentLimits();
    if (input.KeyPressed(sf::Keyboard::Left) || input.PadAxisPressed(InputManager::kLeftStickLeft) ||
        input.PadButtonPressed(Gamepad::kDpadLeft))
        MoveSelection(mSelectedColumn, mSelectedRow, Move::Left, limits);
    if (input.KeyPressed(sf::Keyboard::Right) || input.PadAxisPressed(InputManager::kLeftStickRight) ||
        input.PadButtonPressed(Gamepad::kDpadRight))
        MoveSelection(mSelectedColumn, mSelectedRow, Move::Right, limits);
    if (input.KeyPressed(sf::Keyboard::Up) || input.PadAxisPressed(InputManager::kLeftStickUp) ||
        input.PadButtonPressed(Gamepad::kDpadUp))
        MoveSelection(mSelectedColumn, mSelectedRow, Move::Up, limits);
    if (input.KeyPressed(sf::Keyboard::Down) || input.PadAxisPressed(InputManager::kLeftStickDown) ||
        input.PadButtonPressed(Gamepad::kDpadDown))
        MoveSelection(mSelectedColumn, mSelectedRow, Move::Down, limits);
    ClampSelection(mSelectedColumn, mSelectedRow, limits);
    if (mSelectedColumn != oldColumn || mSelectedRow != oldRow)
    {
        // A move by key or pad takes the list from the mouse, so the shown block follows the
        // selection again below.
        mGameCore->mMouseInUse = false;
        mSoundClick->Play(100.f, 1.f);
    }

    // Blocks: the wheel scrolls by blocks and hands the list to the mouse.
    if (!mGameCore->mMouseInUse && input.mWheelDelta != 0)
    {
        mGameCore->mMouseInUse = true;
        // Starts from the selection's block, so the first turn of the wheel scrolls from what is
        // on screen.
        mScrollBlock = BlockOf(mSelectedRow);
    }
    // One block per frame at most, however far the wheel turned: a delta of 3 goes one block back,
    // -3 one block on.
    mScrollBlock -= std::min(1, std::max(-1, input.mWheelDelta));
    const int highestRow = std::max(mArcadeCount, mPuzzleCount) - 1;
    mScrollBlock = std::min(std::max(0, BlockOf(std::max(highestRow, 0))), std::max(0, mScrollBlock));
    mShownBlock = mGameCore->mMouseInUse ? mScrollBlock : BlockOf(mSelectedRow);

    // Hover: an unlocked card under the pointer becomes the selection.
    if (mGameCore->mMouseInUse)
    {
        // Hovering changes the selection but not mScrollBlock, so the list does not start to
        // scroll under the pointer.
        const sf::Vector2i p = sf::Mouse::getPosition(mCore->mWindow);
        const sf::Vector2f point(static_cast<float>(p.x), static_cast<float>(p.y));
        const int beforeColumn = mSelectedColumn;
        const int beforeRow = mSelectedRow;
        bool hit = false;
        for (int r = 0; r < mArcadeCount && r <= Unlocked(Arcade) && !hit; ++r)
            if (CardRect(Arcade, r).contains(point))
            {
                mSelectedColumn = Arcade;
                mSelectedRow = r;
                hit = true;
            }
        for (int r = 0; r < mPuzzleCount && r <= Unlocked(Puzzle) && !hit; ++r)
            if (CardRect(Puzzle, r).contains(point))
            {
                mSelectedColumn = Puzzle;
                mSelectedRow = r;
                hit = true;
            }
        if (mSelectedColumn != beforeColumn || mSelectedRow != beforeRow)
            mSoundClick->Play(100.f, 1.f);
    }
}

void MenuLevelSelect::HandleMessage(int32_t message)
{
    // Message 2: a screen's own fade-out has completed.
    if (message != ScreenFadeOutDone)
        return;
    mScreenManager->DeactivateScreen(this);
    mScreenManager->ActivateScreen("menu_main", true);
}

void MenuLevelSelect::Update()
{
    mPointer.Step(sf::Mouse::getPosition(mCore->mWindow), mGameCore->mMouseInUse);
    mCore->mShowCursor = mGameCore->mMouseInUse;
    if (!mLeaving)
        mTarget = BlockTarget(mShownBlock);
    // Covers a fourteenth of the remaining way per call: 140 pixels left gives a step of 10, the
    // next is 130 / 14, about 9.3. It only creeps up on the target, so the exit below accepts a
    // distance of 20.
    mScroll += (mTarget - mScroll) / 14.f;
    if (mLeaving && std::fabs(mScroll - mTarget) <= 20.f && !mCore->mScreenFading)
    {
        if (mPendingTarget == TargetGame)
        {
            // The menu backdrop's pictures (44 MB) go before the stage's are decoded, so the
            // level start never holds both (the window is black by now: the fade has ended).
            mScreenManager->DeactivateScreen("bg_blue");
            mCore->NudgeRendererToFree();
        }
        // mPendingTarget is still needed by the branches below, so it is cleared after them.
        mLeaving = false;
        mScreenManager->DeactivateScreen(this);
        if (mPendingTarget == TargetMainMenu)
            mScreenManager->ActivateScreen("menu_main", true);
        else if (mPendingTarget == TargetGame)
            mScreenManager->ActivateScreen("game_main", true);
        mPendingTarget = TargetNone;
    }
}

void MenuLevelSelect::DrawCard(int column, int row)
{
    const float top = CardOffset(row) + mCenterY + mScroll;
    const float height = static_cast<float>(mCore->mWindow.getSize().y);
    // Cards wholly outside the window are skipped; in a height of 720, a top of 729 is still drawn
    // and 730 is not.
    if (top <= -kCardHeight - 5.f || top >= height + 10.f)
        return;
    // A row equal to Unlocked is open: at 3, Stage 4 (row 3) can be played and Stage 5 is locked.
    // The selected colours win over the locked ones.
    const bool locked = Unlocked(column) < row;
    const bool isSelected = column == mSelectedColumn && row == mSelectedRow;
    sf::Color caption = sf::Color::White;
    sf::Color number(160, 221, 247, 255);
    if (isSelected)
    {
        caption = sf::Color(255, 218, 47, 255);
        number = sf::Color(28, 188, 255, 255);
    }
    else if (locked)
    {
        caption = sf::Color(170, 170, 160, 255);
        number = sf::Color(167, 184, 191, 255);
    }

    // Arcade texts hang to the left of their anchor, Puzzle texts to the right.
    const bool arcade = column == Arcade;
    const float x = arcade ? mCenterX - 30.f : mCenterX + 30.f;
    const float side = arcade ? -1.f : 1.f;
    const auto text = [&](const std::string& s, float px, float py, bool large, const sf::Color& colour)
    {
        TextParams params;
        params.color = colour;
        params.shadowColor = sf::Color(0, 0, 0, 200);
        params.shadowOffset = large ? 3.f : 2.f;
        params.bold = true;
        params.size = large ? 65 : 25;
        params.x = px;
        params.y = py;
        params.originX = arcade ? 1.f : 0.f;
        params.originY = 0.f;
        DrawCaption(s, params);
    };

    text("Stage", x, top, true, caption);
    text(std::to_string(row + 1), x + side * 215.f, top, true, number);
    if (locked)
    {
        text("Locked", x, top + 60.f, false, caption);
        return;
    }
    const LevelRecord* level = mGameCore->GetLevel(column, row);
    const int limit = level ? level->limit : 0;
    if (arcade)
    {
        text("Time", x, top + 60.f, false, caption);
        text(std::to_string(limit), x - 65.f, top + 60.f, false, number);
        text("Destroy", x - 120.f, top + 60.f, false, caption);
        text(std::to_string(level ? level->destroyCount : 0), x - 235.f, top + 60.f, false, number);
    }
    else
    {
        text("Moves ", x, top + 60.f, false, caption);
        text(std::to_string(limit), x + 85.f, top + 60.f, false, number);
    }

    // The personal record beside the card: its stars and the best run.
    const StageRecord* record = mGameCore->mRecords.Find(column, row);
    const float outer = x + side * 300.f;
    // Stars stand 2.3 * 13 = 29.9 pixels apart. For Arcade their centres are at outer - 76.7, -
    // 46.8 and - 16.9, so the row ends near outer; for Puzzle they are at outer + 13, + 42.9 and +
    // 72.8, so it begins there.
    const float firstStar = arcade ? outer - 3.f * 2.3f * 13.f + 13.f : outer + 13.f;
    // Stars and captions never overlap, so the stars may all be drawn after the captions.
    sf::VertexArray fills(sf::Triangles), outlines(sf::Lines);
    // In cached mode the shift is taken out, as DrawCaption does for its labels, and put back when
    // they are drawn.
    const float starsAt = top + 30.f - (mCachedCaptions ? mCaptionShift : 0.f);
    for (int i = 0; i < 3; ++i)
        StarShape::Add(fills, outlines, sf::Vector2f(firstStar + 29.9f * i, starsAt), 13.f,
                       record && record->stars >= i + 1);
    mStars.push_back(std::move(fills));
    mStars.push_back(std::move(outlines));
    const sf::Color best(255, 218, 47, 255);
    if (!record)
        text("No record", outer, top + 60.f, false, caption);
    else if (arcade)
        text("Best " + std::to_string(record->score) + "  " + std::to_string(record->timeLeft) + "s", outer,
             top + 60.f, false, best);
    else
        text("Best " + std::to_string(record->score) + (record->clean ? "  clean" : ""), outer, top + 60.f,
             false, best);
}

void MenuLevelSelect::DrawCaption(const std::string& caption, const TextParams& params)
{
    if (!mCachedCaptions)
    {
        DrawShadowText(*mFont, caption, params);
        return;
    }
    // Stored without the whole-pixel shift: at a mScroll of 37.4 the shift is 37, and the label
    // keeps only the 0.4.
    TextParams placed = params;
    placed.y -= mCaptionShift;
    for (sf::Text& label : ShadowTextLabels(*mFont, caption, placed))
        // A shadow of no opacity leaves the frame as it was (the titles have one).
        if (label.getFillColor().a > 0 || label.getOutlineThickness() > 0.f)
            mLabels.push_back(std::move(label));
}

void MenuLevelSelect::Draw(sf::RenderWindow& window)
{
    // The line comes in from below at twice the list's distance: a scroll of 50 puts it 100 pixels
    // under the middle. Block targets below zero do not lift it, because of the max.
    mLine->setPosition(mCenterX - 1.f, std::max(mCenterY + 2.f * mScroll, mCenterY));
    SparseSprite::DrawWhole(window, *mLine);
    if (!mFont)
        return;
    // Both values must be set, and both lists emptied, before the first DrawCaption or DrawCard,
    // which read and fill them.
    mCachedCaptions = mCore->mSoftwareRenderer;
    mCaptionShift = std::round(mScroll);
    mLabels.clear();
    mStars.clear();

    TextParams title;
    title.color = sf::Color(255, 255, 255, 160);
    title.shadowColor = sf::Color(0, 0, 0, 0);
    title.shadowOffset = 3.f;
    title.size = 130;
    title.y = mCenterY + 35.f + mScroll;
    title.x = mCenterX - 400.f;
    title.rotation = -90.f;
    title.originX = 1.f;
    title.originY = 0.5f;
    DrawCaption("Arcade", title);
    title.x = mCenterX + 400.f;
    title.rotation = 90.f;
    title.originX = 0.f;
    DrawCaption("Puzzle", title);

    for (int r = 0; r < mArcadeCount; ++r)
        DrawCard(Arcade, r);
    for (int r = 0; r < mPuzzleCount; ++r)
        DrawCard(Puzzle, r);
    if (mCachedCaptions && mCaptions.Refresh(mLabels, mStars))
    {
        mCaptions.Draw(window, sf::Vector2i(0, static_cast<int>(mCaptionShift)));
        return;
    }
    // Not kept, or no texture to keep them in: drawn as they are, where the scroll puts them.
    sf::RenderStates moved;
    // Labels and stars were stored without the shift, so it is added here. In direct mode mLabels
    // is empty, the stars already carry the scroll, and the transform stays the identity.
    if (mCachedCaptions)
    {
        for (sf::Text& label : mLabels)
        {
            label.move(0.f, mCaptionShift);
            LinearPath::DrawText(window, label);
        }
        moved.transform.translate(0.f, mCaptionShift);
    }
    for (const sf::VertexArray& stars : mStars)
        window.draw(stars, moved);
}

} // namespace KV
