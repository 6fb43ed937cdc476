#pragma once

#include "Interfaces/TScreen.h"
#include "screens/OverlayPanel.h"

#include <string>

namespace KV
{

class TGamePlay;
class TStageSelect;

// The result of a stage over the darkened board: the panel pops open, the won or lost banner
// drops and bounces three times (shaking the board), and the way on is offered: the next
// stage, a replay or retry, or back to the level selection.
class GameOver : public TScreen
{
public:
    // Input is ignored this long after the screen opened, so that keys hammered at the end of
    // play do not skip the result.
    static constexpr int32_t kInputDelayMs = 500;
    static constexpr int kBounces = 3;

    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
    void UpdateLayout() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The stage just played is the last of its mode.
    bool IsLastStage() const;

    // 1 the stage was lost, 2 won; asked of the gameplay screen when this one opens.
    int32_t mResult = 0;

    OverlayPanel mPanel;
    sf::Sprite* mWonBanner = nullptr;
    sf::Sprite* mLostBanner = nullptr;
    sf::Vector2f mCenter;
    bool mSettled = false;
    float mTextAppearance = 0.f; // 0..100
    sf::Vector2f mBanner;
    float mBannerSpeed = 0.f;
    int mBounceCount = 0;
    bool mJustBounced = false;
    sf::Vector2f mShake;
    sf::Clock mClock;

    // The stage's result against the personal record, read when the screen opens.
    std::string mResultLine;
    std::string mRecordLine;
    bool mNewRecord = false;
    int mStars = 0;          // earned by this win
    bool mOfferUndo = false; // a lost Puzzle stage: "Undo last drop"

    // The gameplay screen this overlay is shown over; set when the screens are registered.
    TGamePlay* mGame = nullptr;
    // The level selection, told which stage to show selected when the player goes back to it.
    TStageSelect* mStageSelect = nullptr;

private:
    // Starts the current stage again, or the next one, in the gameplay screen (scores at 0),
    // which gets the focus back.
    void PlayAgain(bool nextLevel);
    void BackToLevelSelect();
    void BannerStep();
    void ReadRecord();
    void UndoLastDrop();
};

} // namespace KV
