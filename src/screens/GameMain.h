#pragma once

#include "Effects/SparseSprite.h"
#include "GameClasses/GameBoard.h"
#include "Interfaces/TScreen.h"

#include <SFML/Graphics.hpp>

#include <array>
#include <cstdint>
#include <random>

namespace KV
{

class BlockExplosionSystem;
class BombExplosionSystem;
class FontAsset;
class RowCExplosionSystem;
class ShaderAsset;
class SoundAsset;
class TextureAsset;

// The gameplay screen: the well of GameBoard made playable. It maps keys and the gamepad to
// the player's moves, drives the rules once per fixed update, turns what they report into
// particles, sounds, shakes and vibration, and draws the HUD, the well and the post effects.
// The well's state (mPaused, mResult, mResultShown, StartLevel, ...) is this screen's own, so
// the overlays shown over it reach it as members of the screen.
class GameMain : public TScreen, public GameBoard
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

    // The board's top-left corner in the window.
    sf::Vector2f BoardPosition() const { return mBoardOrigin + mLayoutOffset; }
    // The colour-split strength of the current update ("offsetAmount").
    float SplitAmount() const { return mSplitAmount; }
    // Whether the colour-split pass would change the frame at all: it is skipped otherwise.
    bool SplitVisible() const;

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

private:
    void AttachModel();
    void SelectorStep();
    void LandingShakeStep();
    void BlastShakeStep();
    void ShakeOffsetStep();
    // Bursts and sounds for what the rules reported since the last call.
    void HandleBoardEvents();
    void BlockDied(const BoardEvent& event);
    void OpenTutorial();
    void ShowResult();
    void PlaceSelector(float x);

    void DrawPreview(sf::RenderWindow& window);
    void DrawBlocks(sf::RenderWindow& window);
    void DrawHudTexts();
    void DrawPostEffects(sf::RenderWindow& window);
    void DrawBlock(sf::RenderWindow& window, const Block& block, const sf::Vector2f& position,
                   float intensity);

    float mSplitAmount = 0.f;
    // The HUD layers are mostly empty: only their filled tiles are drawn.
    std::array<SparseSprite, 3> mHudTiles;
    // One sprite serves every block: texture, frame, scale and place are set per draw.
    sf::Sprite mBlockSprite;
    sf::RectangleShape mDarkening;
};

} // namespace KV
