#include "screens/GameMain.h"

#include "Classes/AssetManager.h"
#include "Classes/ConfigManager.h"
#include "Classes/GameCore.h"
#include "Classes/InputManager.h"
#include "Classes/ParticleManager.h"
#include "Classes/ScreenManager.h"
#include "Effects/BlockExplosionSystem.h"
#include "Effects/BombExplosionSystem.h"
#include "Effects/RowCExplosionSystem.h"
#include "Interfaces/TStageSelect.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace KV
{

namespace
{
constexpr float kPi = 3.14159265f;

float Clamp01(double v)
{
    return static_cast<float>(std::min(1.0, std::max(0.0, v)));
}
} // namespace

GameMain::GameMain()
{
    mItemsTotal = 12;
}

GameMain::~GameMain() = default;

namespace
{
// The blocks' sheets, by type.
const std::vector<std::string>& SheetKeys()
{
    static const std::vector<std::string> keys = []
    {
        std::vector<std::string> k;
        for (int type = 0; type < BlockTypeCount; ++type)
            k.push_back(BlockTextureKey(type));
        return k;
    }();
    return keys;
}
} // namespace

const std::vector<std::string>& GameMain::PictureKeys()
{
    static const std::vector<std::string> keys = []
    {
        // The tutorial's pictures are its own (GameTutorial decodes them while it is up).
        // The blocks' sheets are decoded by the level (see UseLevelPictures).
        return std::vector<std::string>{"hud_l1",   "hud_l2",       "hud_l3",       "tex_mascot_male",
                                        "selector", "tex_game_won", "tex_game_lost"};
    }();
    return keys;
}

void GameMain::LoadContent()
{
    mCore->mLog << "GameArcade::LoadContent() Loading content..." << std::endl;
    // The preload freed these until a level starts; sizes and sprites are taken from them below.
    mAssetManager->RestoreTextures(PictureKeys());
    // The well exists from here on; its levels and generator are filled in below, before the
    // first level starts in OnActivate.
    mBoard = std::make_unique<GameBoard>(mGameCore, &mRandom, mMessages);
    mBoard->mSelectorColumn = 2;
    mBoardOrigin = sf::Vector2f(684.f, mCellHeight + 74.f);
    mLayoutOffset = LayoutToWindow(sf::Vector2f(0.f, -14.f));
    mItemsLoaded += 1;

    mSoundTickTock = mAssetManager->LoadSound("sound_ticktock", "data/ticktock.wav");
    mSoundDrop = mAssetManager->LoadSound("sound_drop", "data/blockDrop.wav");
    mSoundExplosion = mAssetManager->LoadSound("sound_expl", "data/blockExplosion.wav");
    mSoundHit = mAssetManager->LoadSound("sound_hit", "data/blockHit.wav");
    mSoundBomb = mAssetManager->LoadSound("sound_bomb", "data/explosion.wav");
    mSoundRowClear = mAssetManager->LoadSound("sound_rowc", "data/rowclearExplosion.wav");
    mItemsLoaded += 1;

    // The game-over screen's pictures, loaded while the player is not waiting for them.
    mAssetManager->LoadTexture("tex_game_won", "winner.png", true);
    mAssetManager->LoadTexture("tex_game_lost", "defeat.png", true);
    mAssetManager->LoadTexture("tex_gameover_bg", "background_gameover.png", true);

    mColorSplitShader = mAssetManager->LoadShader("shader_colorsplit", "colorSplit.fx");
    mColorizeShader = mAssetManager->LoadShader("shader_colorize", "colorize.fx");
    mDarkenShader = mAssetManager->LoadShader("shader_darken", "fade.fx");
    if (mColorSplitShader->mLoaded)
    {
        mColorSplitShader->mAsset->setUniform("offsetAmount", 0.f);
        for (const char* name : {"or1", "or2", "or3"})
            mColorSplitShader->mAsset->setUniform(name, sf::Glsl::Vec2(0.f, 0.f));
        mColorSplitShader->mAsset->setUniform("frameToBand", sf::Glsl::Vec2(1.f, 1.f));
    }
    if (mColorizeShader->mLoaded)
        mColorizeShader->mAsset->setUniform("intensity", 1.f);
    if (mDarkenShader->mLoaded)
        mDarkenShader->mAsset->setUniform("phase", 0.7f);
    mItemsLoaded += 1;

    const char* const hud[3][2] = {
        {"hud_l1", "hud_l1.png"}, {"hud_l2", "hud_l2.png"}, {"hud_l3", "hud_l3.png"}};
    for (int i = 0; i < 3; ++i)
    {
        TextureAsset* texture =
            mAssetManager->LoadTexture(hud[i][0], hud[i][1], false, TextureStorage::PremultipliedTiles);
        mHudLayers[i] = texture->GetSprite(false);
        mHudLayers[i]->setPosition(mLayoutOffset);
        if (texture->mLoaded)
            texture->BuildTiles(mHudTiles[i]);
    }
    // The mascot, like the HUD layers, stands on whole pixels under a software renderer and is
    // kept premultiplied there (see TextureStorage), drawn through its filled tiles.
    TextureAsset* mascot = mAssetManager->LoadTexture("tex_mascot_male", "mascot_male.png", false,
                                                      TextureStorage::PremultipliedTiles);
    mMascot = mascot->GetSprite(true);
    if (mascot->mLoaded)
        mascot->BuildTiles(mMascotTiles);

    // The sheets themselves are decoded when a level that shows them starts.
    for (int type = 0; type < BlockTypeCount; ++type)
        mBlockTextures[type] = mAssetManager->LoadTexture(BlockTextureKey(type), BlockTextureFile(type), true);
    mItemsLoaded += 2;

    mFont = mAssetManager->LoadFont("font_square", "data/square.ttf");
    mItemsLoaded += 1;

    mSelector = mAssetManager->LoadTexture("selector", "selector.png", true)->GetSprite(false);
    mSelector->setOrigin(61.f, 36.f);
    PlaceSelector(BoardPosition().x + 50.f + 50.f * 2.f);
    mItemsLoaded += 1;

    mRandom.seed(static_cast<uint32_t>(std::time(nullptr)));

    mGameCore->LoadLevels("data/levels.dat");
    mItemsLoaded += 1;

    mBlockExplosions = mParticleManager->RegisterParticleSystem(std::make_unique<BlockExplosionSystem>());
    mRowClearExplosions = mParticleManager->RegisterParticleSystem(std::make_unique<RowCExplosionSystem>());
    mBombExplosions = mParticleManager->RegisterParticleSystem(std::make_unique<BombExplosionSystem>());

    mBoard->mSplitPhase = kPi;
    mBoard->mResultShown = false;

    // Give the loading picture a moment on screen, as every screen of the game does.
    sf::sleep(sf::milliseconds(670));

    mLoadDone = true;
    OnActivate();
    mCore->mLog << "GameArcade::LoadContent() Content loaded" << std::endl;
}

void GameMain::UnloadContent()
{
    mCore->mLog << "GameArcade::UnloadContent() Unloading content" << std::endl;
    ForgetHint();
    mBoard.reset();
    if (mInputManager)
        mInputManager->Vibrate(0.0, 0.0);
}

void GameMain::OnActivate()
{
    // Before the well exists there is nothing to start: LoadContent runs this again at its end.
    if (!mBoard)
        return;
    mAssetManager->RestoreTextures(PictureKeys());
    UseLevelPictures();
    mBoard->StartLevel(); // also clears the scores and the shown result
    mCore->StartScreenFade(0.f, 1.f, 1.f);
    mScreenManager->ActivateScreen("bg_arcade", false);
    mCore->mShowCursor = false;
    mBoard->mPaused = false;
    const sf::Vector2f board = BoardPosition();
    mCore->mLog << "GameArcade::OnActivate() " << (mGameCore->mGameMode == Puzzle ? "Puzzle" : "Arcade")
                << " level " << (mGameCore->mLevelIndex + 1) << " started, board at (" << board.x << ", "
                << board.y << ")" << std::endl;
}

void GameMain::OnDeactivate()
{
    mAssetManager->ReleaseTextures(PictureKeys());
    mAssetManager->ReleaseTextures(SheetKeys());
    mCore->ReleaseScreenCopy();
    mCaptionCache.Release();
    ForgetHint();
    if (mSoundTickTock)
        mSoundTickTock->Stop();
    mScreenManager->DeactivateScreen("bg_arcade");
}

void GameMain::PlaceSelector(float x)
{
    if (!mSelector)
        return;
    const float s = mBoard && !ReduceMotion() ? mBoard->mShakeStrength : 0.f;
    const float shakeY = mBoard ? mBoard->mShakeY : 0.f;
    mSelector->setPosition(x, BoardPosition().y - 25.f + std::sin(s) * shakeY * s / 20.f);
}

void GameMain::UpdateLayout()
{
    mLayoutOffset = LayoutToWindow(sf::Vector2f(0.f, -14.f));
    for (sf::Sprite* layer : mHudLayers)
        if (layer)
            layer->setPosition(mLayoutOffset);
    PlaceSelector(BoardPosition().x + 50.f + 50.f * 2.f);
}

void GameMain::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->mWindow.close();
}

void GameMain::HandleInput()
{
    if (!mBoard)
        return;
    GameBoard& board = *mBoard;
    InputManager& input = *mInputManager;
    mMoveRepeat.NewFrame();
    // What a player's action changes: a hint still being searched for is then out of date.
    const int selectorBefore = board.mSelectorColumn;
    const float swapBefore = board.mSwapTimer;
    const std::size_t dropsBefore = board.UndoDepth();
    // Gamepad bindings go through PadBindingPressed, which reads a button, a stick direction or
    // a trigger by the bound code: the Controls page may put any of them on any action.
    if (input.KeyPressed(mGameCore->GetBinding("keyboard_pause")) || input.PadBindingPressed("gamepad_pause"))
    {
        mScreenManager->RemoveFocus(this);
        mScreenManager->ActivateScreen("game_pausemenu", true);
    }

    if (input.KeyPressed(mGameCore->GetBinding("keyboard_left")) ||
        input.PadBindingPressed("gamepad_pri_left") || input.PadBindingPressed("gamepad_alt_left"))
    {
        board.MoveLeft();
        mMoveDirection = -1;
        mMoveRepeat.Press();
    }
    else if (input.KeyPressed(mGameCore->GetBinding("keyboard_right")) ||
             input.PadBindingPressed("gamepad_pri_right") || input.PadBindingPressed("gamepad_alt_right"))
    {
        board.MoveRight();
        mMoveDirection = +1;
        mMoveRepeat.Press();
    }

    if (input.KeyPressed(mGameCore->GetBinding("keyboard_drop")) || input.PadBindingPressed("gamepad_drop"))
        board.Drop();

    if (input.KeyPressed(mGameCore->GetBinding("keyboard_swap")) || input.PadBindingPressed("gamepad_swap"))
        board.Swap();

    if (input.KeyPressed(mGameCore->GetBinding("keyboard_restart")) ||
        input.PadBindingPressed("gamepad_restart"))
    {
        RestartLevel();
        mCore->mLog << "GameArcade::HandleInput() Level restarted" << std::endl;
    }

    if (board.mSwapTimer > swapBefore && mHintShown && board.mSwapColumn == mHintColumn)
        mHintSwap = !mHintSwap; // the hinted swap is done (or undone) by hand
    if (board.UndoDepth() != dropsBefore)
        ForgetHint();
    else if (board.mSelectorColumn != selectorBefore || board.mSwapTimer > swapBefore)
        CancelHintSearch();
    PuzzleHelpInput();
}

bool GameMain::MoveHeld(int direction)
{
    InputManager& input = *mInputManager;
    const bool left = direction < 0;
    return input.KeyHeld(mGameCore->GetBinding(left ? "keyboard_left" : "keyboard_right")) ||
           input.PadBindingHeld(left ? "gamepad_pri_left" : "gamepad_pri_right") ||
           input.PadBindingHeld(left ? "gamepad_alt_left" : "gamepad_alt_right");
}

void GameMain::MoveRepeatStep()
{
    // Only while the player has the screen: an overlay on top takes the keys.
    const bool held =
        mFocused && !mBoard->mPaused && mMoveDirection != 0 && mInputManager && MoveHeld(mMoveDirection);
    if (!mMoveRepeat.Step(held, mCore->mStepSeconds))
        return;
    if (mMoveDirection < 0)
        mBoard->MoveLeft();
    else
        mBoard->MoveRight();
}

bool GameMain::ReduceMotion() const
{
    return mConfigManager && mConfigManager->GetBool("reducemotion");
}

void GameMain::HandleMessage(int32_t message)
{
    switch (message)
    {
    case GameWon:
    case GameLost:
        ShowResult();
        break;
    case SoundDrop:
        mSoundDrop->Play(80.f, 1.f);
        break;
    case SoundHit:
        mSoundHit->Play(80.f, 1.f);
        break;
    case SoundExplosion:
        mSoundExplosion->Play(100.f, 1.f);
        break;
    case SoundRowClear:
        mSoundRowClear->Play(100.f, 1.f);
        break;
    case SoundBomb:
        mSoundBomb->Play(100.f, 1.f);
        break;
    default:
        break;
    }
}

void GameMain::ShowResult()
{
    // The rules post a result once; a late duplicate must not restart the game-over screen.
    if (!mBoard || mBoard->mResultShown || mBoard->mResult == 0)
        return;
    mSoundTickTock->Stop();
    // mResultShown, unlocking, the save game and the records: before the game-over screen
    // opens, as it shows the result against the record.
    const bool advanced = mBoard->HandleResult();
    // The game-over screen asks for the result (TGamePlay) when it opens.
    mScreenManager->ActivateScreen("game_over", true);
    mScreenManager->RemoveFocus(this);
    if (advanced)
        if (TStageSelect* select = mStageSelect)
        {
            // The level selection opens on the stage just unlocked.
            const Progress* progress = mGameCore->mSaveData ? mGameCore->mSaveData->progress.get() : nullptr;
            const bool arcade = mGameCore->mGameMode == Arcade;
            if (progress)
                select->SelectStage(arcade ? 0 : 1,
                                    arcade ? progress->unlockedArcade : progress->unlockedPuzzle);
        }
    mCore->mLog << "GameArcade::HandleMessage() Level " << (mBoard->mResult == 2 ? "won" : "lost")
                << " with score " << mGameCore->mScore << (advanced ? ", next level unlocked" : "")
                << std::endl;
}

void GameMain::OpenTutorial()
{
    // The rules have marked the tutorial seen, saved and paused the well; the tutorial screen
    // picks the picture of the current mode when it opens.
    mScreenManager->RemoveFocus(this);
    mScreenManager->ActivateScreen("game_tutorial", true);
    mCore->mShowCursor = true;
}

void GameMain::Update()
{
    if (!mBoard)
        return; // not loaded yet

    // A held Left or Right moves on the same counted clock as the rules, before their step.
    MoveRepeatStep();

    // The rules: one step, the very one the level proof and the tests run.
    mBoard->FixedUpdate();

    // Everything below only shows or plays what the step did. With reduced motion the bursts
    // keep a quarter of their particles and the frame neither splits nor shakes.
    const bool still = ReduceMotion();
    for (ParticleSystem* system :
         {static_cast<ParticleSystem*>(mBlockExplosions), static_cast<ParticleSystem*>(mRowClearExplosions),
          static_cast<ParticleSystem*>(mBombExplosions)})
        if (system)
            system->mKeepOneIn = still ? 4 : 1;
    HandleBoardEvents();
    HintStep();
    mSplitAmount = still ? 0.f : std::max(std::sin(std::min(mBoard->mSplitPhase, kPi)) * kSplitPeak, 0.f);
    if (mColorSplitShader && mColorSplitShader->mLoaded)
    {
        sf::Shader& split = *mColorSplitShader->mAsset;
        split.setUniform("offsetAmount", mSplitAmount);
        split.setUniform("or1", sf::Glsl::Vec2(mBoard->mSplitOffsets[0]));
        split.setUniform("or2", sf::Glsl::Vec2(mBoard->mSplitOffsets[1]));
        split.setUniform("or3", sf::Glsl::Vec2(mBoard->mSplitOffsets[2]));
    }
    SelectorStep();
    VibrationStep();
    ShakeOffsetStep();
    MotionLogStep();
}

void GameMain::MotionLogStep()
{
    // What a player saw of each burst, for the log: the largest shake offset and colour split
    // from the moment they begin until they have settled.
    const GameBoard& board = *mBoard;
    if (board.mShakeStrength > 0.f || board.mBlastStrength > 0.f)
    {
        mShaking = true;
        mShakePeak.x = std::max(mShakePeak.x, std::fabs(mShakeOffset.x));
        mShakePeak.y = std::max(mShakePeak.y, std::fabs(mShakeOffset.y));
    }
    else if (mShaking)
    {
        mCore->mLog << "GameArcade::Update() Shake settled, largest offset " << mShakePeak.x << ", "
                    << mShakePeak.y << std::endl;
        mShaking = false;
        mShakePeak = sf::Vector2f();
    }
    if (board.mSplitPhase < kPi)
    {
        mSplitting = true;
        mSplitPeak = std::max(mSplitPeak, SplitVisible() ? mSplitAmount : 0.f);
    }
    else if (mSplitting)
    {
        mCore->mLog << "GameArcade::Update() Colour split settled, largest amount " << mSplitPeak
                    << std::endl;
        mSplitting = false;
        mSplitPeak = 0.f;
    }
}

void GameMain::SelectorStep()
{
    if (!mSelector)
        return;
    const float target = BoardPosition().x + 50.f + 50.f * static_cast<float>(mBoard->mSelectorColumn);
    const float x0 = mSelector->getPosition().x;
    const float step = (target - x0) / 10.f;
    PlaceSelector(x0 + step);
    const float t = mTime;
    mSelector->setScale((std::cos(2.8f * t) * 0.5f + 0.5f) / 10.f + 1.f + std::fabs(step / 30.f),
                        (std::sin(2.8f * t) * 0.5f + 0.5f) / 10.f + 1.f);
}

void GameMain::VibrationStep()
{
    // The motors follow the landing shake the rules keep: strong only in the first tenth of a
    // second or so of a hard landing, off once it has settled.
    if (!mInputManager || !mConfigManager || !mConfigManager->GetBool("vibration"))
        return;
    if (ReduceMotion())
    {
        mInputManager->Vibrate(0.0, 0.0);
        return;
    }
    const GameBoard& board = *mBoard;
    if (board.mShakeStrength > 0.f)
    {
        const double s = board.mShakeStrength;
        auto c = [](double v) { return std::max(v, 0.0); };
        const double a = std::min(2.0 * board.mShakeY, 1.0);
        const double x = board.mShakeX;
        const double left =
            (std::cos(c(s - 8.0) / 200.45) * 0.5 + 0.5) * std::min(1.5 * x, 1.0) * c(s - 8.5) +
            (std::sin(c(s - 8.6) / 300.45) * 0.5 + 0.5) * a * c(s - 8.0);
        const double right = (std::sin(c(s - 8.0) / 800.15) * 0.5 + 0.5) * std::min(x, 1.0) * c(s - 8.0) +
                             (std::cos(c(s - 8.4) / 460.55) * 0.5 + 0.5) * a * 0.5 * c(s - 8.4);
        mInputManager->Vibrate(Clamp01(left), Clamp01(right));
    }
    else
        mInputManager->Vibrate(0.0, 0.0);
}

void GameMain::ShakeOffsetStep()
{
    const GameBoard& board = *mBoard;
    const float s = board.mShakeStrength;
    const float b = board.mBlastStrength;
    const sf::Vector2f landing(std::cos(s) * board.mShakeX * s / 20.f * 0.9f,
                               std::sin(s) * board.mShakeY * s / 15.f * 0.9f);
    mBlastOffset = sf::Vector2f(-std::cos(b) * board.mBlastX * b / 13.f * 0.9f,
                                std::sin(b) * board.mBlastY * b * 0.25f * 0.9f);
    if (ReduceMotion())
    {
        // Nothing shakes: the well, the HUD, the selector, the backgrounds and the overlays
        // that lean on this offset all stand still.
        mBlastOffset = sf::Vector2f();
        mShakeOffset = sf::Vector2f();
        return;
    }
    if (mSelector)
        mSelector->move(mBlastOffset.x / 13.f, mBlastOffset.y * 1.2f);
    mShakeOffset = landing + mBlastOffset;
}

void GameMain::HandleBoardEvents()
{
    int died = 0;
    for (const BoardEvent& event : mBoard->TakeEvents())
    {
        switch (event.mType)
        {
        case BoardEventType::BlockDied:
            BlockDied(event);
            ++died;
            break;
        case BoardEventType::TickTock:
            mSoundTickTock->Play(100.f, 1.f);
            break;
        case BoardEventType::TutorialDue:
            OpenTutorial();
            break;
        case BoardEventType::HardLanding: // felt through the shake the rules set
            break;
        }
    }
    if (died > 0)
        mCore->mLog << "GameArcade::Update() " << died << (died == 1 ? " block" : " blocks")
                    << " destroyed, score " << mGameCore->mScore << std::endl;
}

void GameMain::BlockDied(const BoardEvent& event)
{
    const sf::Vector2f board = BoardPosition();
    const float x = event.mLeft + 25.f + board.x + mShakeOffset.x;
    const float y = event.mTop + 25.f + board.y;
    switch (event.mKind)
    {
    case Colour:
        mBlockExplosions->SetPosition(x, y);
        mBlockExplosions->Explode(3, BlockMatchColour(event.mBlockType));
        break;
    case Fragile:
        mBlockExplosions->SetPosition(x, y);
        mBlockExplosions->Explode(3, BlockExplosionSystem::kFragile);
        break;
    case RowClear:
        mRowClearExplosions->SetPosition(board.x + 150.f, y - 30.f);
        mRowClearExplosions->Spawn(2);
        mRowClearExplosions->SpawnVertical(sf::Vector2f(x, y + 12.5f));
        break;
    case Bomb:
        mBombExplosions->SetPosition(x, y);
        mBombExplosions->Spawn(2);
        break;
    default:
        break;
    }
}

int32_t GameMain::Result() const
{
    return mBoard ? mBoard->mResult : 0;
}

void GameMain::SetPaused(bool paused)
{
    if (mBoard)
        mBoard->mPaused = paused;
}

void GameMain::RestartLevel()
{
    ForgetHint();
    if (!mBoard)
        return;
    UseLevelPictures(); // the next level may show other blocks
    mBoard->Restart();
}

void GameMain::UseLevelPictures()
{
    // A level shows a few of the eleven sheets (the first stages two colours, no bombs): only
    // those stay decoded, which keeps some 6 to 9 MB of pictures out of memory while it is on.
    const LevelRecord* level = mGameCore->LevelToPlay();
    std::array<bool, BlockTypeCount> shown{};
    if (level)
        shown = GameBoard::LevelBlockTypes(*level);
    std::vector<std::string> used, unused;
    for (int type = 0; type < BlockTypeCount; ++type)
        (shown[static_cast<size_t>(type)] ? used : unused).push_back(SheetKeys()[static_cast<size_t>(type)]);
    // The others go first (and out of the renderer's hands, when a level follows another), so
    // that the level's sheets are never decoded beside all of them.
    if (mAssetManager->ReleaseTextures(unused) > 0)
        mCore->NudgeRendererToFree();
    mAssetManager->RestoreTextures(used);
    for (int type = 0; type < BlockTypeCount; ++type)
    {
        const TextureAsset* sheet = mBlockTextures[static_cast<size_t>(type)];
        // The rules cut frames from the sheets by their real size.
        if (sheet && sheet->mLoaded && !sheet->mReleased)
            mBoard->mSheetSizes[static_cast<size_t>(type)] = sheet->mAsset->getSize();
    }
}

void GameMain::NextLevel()
{
    ++mGameCore->mLevelIndex;
    mGameCore->WrapLevelIndex();
    RestartLevel();
}

void GameMain::ReturnFocus()
{
    mFocused = true;
}

void GameMain::Blast(float x, float y, float strength)
{
    if (!mBoard)
        return;
    mBoard->mBlastX = x;
    mBoard->mBlastY = y;
    mBoard->mBlastStrength = strength;
}

} // namespace KV
