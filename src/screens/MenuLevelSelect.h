#pragma once

#include "Effects/CaptionCache.h"
#include "Interfaces/TScreen.h"
#include "Interfaces/TStageSelect.h"
#include "screens/PointerTracker.h"

#include <cstdint>
#include <vector>

namespace KV
{

class SoundAsset;

// Stage selection: the Arcade stages in a column on the left of a vertical line, the Puzzle
// stages on the right, scrolled in blocks of five. Locked stages can be neither selected nor
// started. Choosing a stage starts the gameplay screen; backing out returns to the main menu.
class MenuLevelSelect : public TScreen, public TStageSelect
{
public:
    enum PendingTarget
    {
        TargetNone = 0,
        TargetMainMenu = 1,
        TargetGame = 2
    };

    static constexpr float kCardWidth = 310.f; // 300 + 10 margin
    static constexpr float kCardHeight = 95.f; // 90 + 5 margin
    static constexpr float kCardHitHeight = 90.f;
    static constexpr float kBlockGap = 40.f; // extra space between blocks of five
    static constexpr int kBlockSize = 5;

    enum class Move
    {
        Left,
        Right,
        Up,
        Down
    };
    // What the selection may reach: stage counts and highest unlocked rows, per column.
    struct Limits
    {
        int count[2] = {0, 0};
        int unlocked[2] = {0, 0};
    };

    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void HandleMessage(int32_t message) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
    void UpdateLayout() override;
    void OnActivate() override;

    // Puts the selection on a stage (the gameplay screen does so after a won stage, to show
    // the one just unlocked). Kept in range when the screen is next shown.
    void SelectStage(int column, int row) override;

    // One step of the selection. Sideways only onto an unlocked stage of the other column,
    // down only onto an unlocked stage; the result is kept in range.
    static void MoveSelection(int& column, int& row, Move move, const Limits& limits);
    static void ClampSelection(int& column, int& row, const Limits& limits);
    Limits CurrentLimits() const;

    // Top of the card of row r, before scrolling.
    static float CardOffset(int row);
    // Scroll position that centres block `block` around the screen's centre line.
    static float BlockTarget(int block);
    // Highest unlocked row of a column (from the save's progress; 0 without one).
    int Unlocked(int column) const;
    int StageCount(int column) const;
    sf::FloatRect CardRect(int column, int row) const;

    sf::Sprite* mLine = nullptr;
    float mCenterX = 0.f;
    float mCenterY = 0.f;
    int mArcadeCount = 0;
    int mPuzzleCount = 0;
    int mSelectedColumn = 0;
    int mSelectedRow = 0;
    float mScroll = 0.f;
    float mTarget = 0.f;
    int mScrollBlock = 0;
    int mShownBlock = 0;
    bool mLeaving = false;
    int mPendingTarget = TargetNone;
    PointerTracker mPointer;
    const sf::Font* mFont = nullptr;
    SoundAsset* mSoundSelect = nullptr;
    SoundAsset* mSoundClick = nullptr;

    void OnDeactivate() override;

private:
    void ChooseSelectedStage();
    void DrawCard(int column, int row);
    // Draws the caption, or under a software renderer queues its labels for the caption cache.
    void DrawCaption(const std::string& caption, const TextParams& params);

    // Under a software renderer the captions (the titles and the cards' texts) are kept in a
    // texture (see CaptionCache): a rotated title alone took a few milliseconds a frame, its
    // turned glyphs taking the frame's tiles off the renderer's fast path. They are queued
    // standing where the scroll's fraction of a pixel puts them and laid over the frame moved
    // by its whole pixels, so the cache is drawn again only while the cards scroll.
    bool mCachedCaptions = false;
    float mCaptionShift = 0.f;
    std::vector<sf::Text> mLabels;
    CaptionCache mCaptions;
    // Every card's stars, their fills and outlines: kept with the captions where those are
    // (their slanted edges would take their tiles of the frame off the fast path), standing
    // where the captions stand.
    std::vector<sf::VertexArray> mStars;
};

} // namespace KV
