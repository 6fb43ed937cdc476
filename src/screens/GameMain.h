#pragma once

#include "Classes/HintSearch.h"
#include "Classes/KeyRepeat.h"
#include "Effects/CaptionCache.h"
#include "Effects/SparseSprite.h"
#include "Effects/SpriteBatch.h"
#include "GameClasses/GameBoard.h"
#include "Interfaces/TGamePlay.h"
#include "Interfaces/TScreen.h"
#include "Interfaces/TStageSelect.h"

#include <SFML/Graphics.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace KV
{

class BlockExplosionSystem;
class BombExplosionSystem;
class FontAsset;
class RowCExplosionSystem;
class ShaderAsset;
class SoundAsset;
class TextureAsset;

// The gameplay screen: the well of GameBoard made playable. It owns the well and its random
// generator, maps keys and the gamepad to the player's moves and runs the rules with exactly one
// GameBoard::FixedUpdate per fixed update, the same step the level proof, the solver and the
// tests run. Everything else here is only seen or felt: the selector's easing and breathing,
// shake offsets, vibration, the colour-split uniforms, particles and sounds are derived from the
// well's state and the events it reports. The overlays reach it through TGamePlay.
class GameMain : public TScreen, public TGamePlay
{
public:
    GameMain();
    ~GameMain() override;

    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void HandleMessage(int32_t message) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
    void UpdateLayout() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The pictures only this screen and its overlays show (the HUD, the blocks, the mascot,
    // the selector, the tutorials, the result banners): decoded while a level is on, freed
    // while the menus are.
    static const std::vector<std::string>& PictureKeys();
    // Decodes the blocks' sheets the current level can show and frees the others; before the
    // level starts, so that the blocks it makes are cut from the real sheets.
    void UseLevelPictures();

    // --- TGamePlay: what the overlays may ask ---
    int32_t Result() const override;
    void SetPaused(bool paused) override;
    void RestartLevel() override;
    void NextLevel() override;
    bool UndoLastDrop() override;
    void ReturnFocus() override;
    void Blast(float x, float y, float strength) override;
    sf::Vector2f BlastOffset() const override { return mBlastOffset; }

    // The well; null until the content is loaded. The test harness drives it directly.
    GameBoard* Board() { return mBoard.get(); }
    const GameBoard* Board() const { return mBoard.get(); }

    // The board's top-left corner in the window.
    sf::Vector2f BoardPosition() const { return mBoardOrigin + mLayoutOffset; }
    // The colour-split strength of the current update ("offsetAmount").
    float SplitAmount() const { return mSplitAmount; }
    // Whether the colour-split pass would change the frame at all: it is skipped otherwise.
    bool SplitVisible() const;

    // The level selection, shown on the stage just unlocked after a win; set at registration.
    TStageSelect* mStageSelect = nullptr;
    SoundAsset* mSoundDrop = nullptr;
    SoundAsset* mSoundExplosion = nullptr;
    SoundAsset* mSoundHit = nullptr;
    SoundAsset* mSoundRowClear = nullptr;
    SoundAsset* mSoundBomb = nullptr;
    SoundAsset* mSoundTickTock = nullptr;
    ShaderAsset* mColorSplitShader = nullptr;
    ShaderAsset* mColorizeShader = nullptr;
    ShaderAsset* mDarkenShader = nullptr;
    std::array<sf::Sprite*, 3> mHudLayers{};
    sf::Sprite* mSelector = nullptr;
    sf::Sprite* mMascot = nullptr;
    std::array<TextureAsset*, BlockTypeCount> mBlockTextures{};
    FontAsset* mFont = nullptr;
    sf::Vector2f mBoardOrigin{684.f, 124.f};
    sf::Vector2f mLayoutOffset;
    BlockExplosionSystem* mBlockExplosions = nullptr;
    RowCExplosionSystem* mRowClearExplosions = nullptr;
    BombExplosionSystem* mBombExplosions = nullptr;
    sf::Vector2f mShakeOffset;
    sf::Vector2f mBlastOffset;
    float mCellWidth = 50.f;
    float mCellHeight = 50.f;
    // The Puzzle hint's budgets: what the solver may simulate and how long the player waits.
    static constexpr long kHintPositions = 250000;
    static constexpr int kHintMilliseconds = 10000;
    // The colour split's amount at the flash's peak.
    static constexpr float kSplitPeak = 1.9f;
    // The well's generator: seeded from the clock at load, so every game differs; a seed set
    // here followed by RestartLevel replays a game exactly.
    std::mt19937 mRandom;

private:
    // Repeated moves of a held Left or Right, one fixed update at a time.
    void MoveRepeatStep();
    bool MoveHeld(int direction);
    // The player's "reducemotion" setting: no colour split, shake or rumble, fewer particles.
    bool ReduceMotion() const;
    // Logs the largest shake offset and colour split of each burst when it has settled.
    void MotionLogStep();
    // --- Puzzle undo and hint (GameMainHelp.cpp) ---
    void PuzzleHelpInput();
    void UndoDrop();
    void RequestHint();
    void HintStep();
    void ForgetHint();
    void CancelHintSearch();
    void ShowCue(const std::string& text, float seconds);
    void DrawPuzzleHelp(sf::RenderWindow& window);
    std::string BindingName(const char* action) const;

    void SelectorStep();
    void VibrationStep();
    void ShakeOffsetStep();
    // Bursts and sounds for what the rules reported since the last call.
    void HandleBoardEvents();
    void BlockDied(const BoardEvent& event);
    void OpenTutorial();
    void ShowResult();
    void PlaceSelector(float x);

    // The preview row and the well are queued, then drawn together (DrawQueuedBlocks).
    void QueuePreview();
    void QueueWell();
    void DrawQueuedBlocks(sf::RenderWindow& window);
    void DrawHudTexts();
    // One shadowed HUD caption centred on a layout point; it shakes with the HUD.
    void DrawHudText(const sf::Font& font, const std::string& caption, unsigned int size,
                     const sf::Vector2f& at, const sf::Color& colour, float shadowOffset);
    // That caption's style, its centre moved by `shift` (layout pixels) from `at`.
    TextParams HudTextParams(unsigned int size, const sf::Vector2f& at, const sf::Color& colour,
                             float shadowOffset, const sf::Vector2f& shift) const;
    // Where HUD layer `layer` (0 back, 2 front) stands in a shake of `shake` pixels (under a
    // software renderer on whole pixels).
    sf::Vector2f HudLayerAt(int layer, const sf::Vector2f& shake) const;
    // How far the shake moves the HUD's captions (with the panels they stand on).
    sf::Vector2f HudTextShift() const;
    // The HUD's captions under a software renderer (see DrawHudTexts).
    CaptionCache mCaptionCache;
    void DrawPostEffects(sf::RenderWindow& window);
    // Queues one block at its place, lit by `intensity` (the colorize shader's uniform).
    void QueueBlock(const Block& block, const sf::Vector2f& position, float intensity);

    std::unique_ptr<GameBoard> mBoard;
    float mSplitAmount = 0.f;
    KeyRepeat mMoveRepeat;
    // -1 left, +1 right: the direction the repeat moves in.
    int mMoveDirection = 0;
    // The largest shake offset and colour split since the current shake or flash began.
    sf::Vector2f mShakePeak;
    bool mShaking = false;
    float mSplitPeak = 0.f;
    bool mSplitting = false;
    // The HUD layers are mostly empty: only their filled tiles are drawn.
    std::array<SparseSprite, 3> mHudTiles;
    SparseSprite mMascotTiles;
    // One sprite serves every block: texture, frame, scale and place are set per draw.
    sf::Sprite mBlockSprite;
    SpriteBatch mBlockBatch;

    HintSearch mHintSearch;
    bool mHintShown = false; // the marker over the hinted pair is on
    int mHintColumn = 0;
    bool mHintSwap = false;
    bool mOfferUndo = false; // no win left: the cue points at the undo key
    std::string mCue;        // a short line under the moves ("Thinking", a refused undo ...)
    float mCueSeconds = 0.f;
};

} // namespace KV
