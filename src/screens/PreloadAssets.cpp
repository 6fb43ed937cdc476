#include "screens/PreloadAssets.h"

#include "Classes/AssetManager.h"
#include "Classes/ScreenManager.h"

#include <iterator>
#include <string>
#include <vector>

namespace KV
{

void PreloadAssets::LoadContent()
{
    mCore->mLog << "PreloadAssets::LoadContent() Loading content..." << std::endl;
    mCore->mShowCursor = false;
    PumpOneEvent();

    mLoadingPicture = mAssetManager->LoadTexture("tex_loading_text", "loading.png", false)->GetSprite(false);
    mLoadingPicture->setOrigin(282.f, 200.f);
    const sf::Vector2u size = mCore->mWindow.getSize();
    mLoadingPicture->setPosition(static_cast<float>(size.x) - 140.f, static_cast<float>(size.y) - 60.f);

    // Show the picture before the long part starts.
    mCore->mWindow.clear(sf::Color(0, 0, 0, 255));
    mCore->mWindow.draw(*mLoadingPicture);
    mCore->mWindow.display();

    StartDecoding();
    LoadStage1();
    PumpOneEvent();
    LoadStage2();
    // The menu backdrop's big pictures, the longest part, are taken in while the loading
    // picture fades out (see Update): the menu comes up as soon as they are in.
}

void PreloadAssets::FinishLoading()
{
    if (mLoadingDone)
        return;
    while (LoadNextStage3Entry(true))
    {
    }
    mAssetManager->EndPrefetch();
    mLoadingDone = true;
    mCore->mLog << "PreloadAssets::LoadContent() Content loaded" << std::endl;
}

void PreloadAssets::PumpOneEvent()
{
    sf::Event event;
    mCore->mWindow.pollEvent(event);
}

namespace
{
enum class Kind
{
    Texture,
    // A picture only a level shows: known from here on (a missing one is reported now), but
    // decoded when a level starts, so the menu comes up without waiting for it and it never
    // sits in memory together with the menu backdrop.
    LevelPicture,
    Sound,
    Music,
    Font,
    Shader
};

// What a sprite request does after loading a texture: none, or GetSprite(centerOrigin).
enum class Sprite
{
    None,
    TopLeft,
    Centred
};

struct Load
{
    Kind kind;
    const char* key;
    const char* file;
    bool smooth;
    Sprite sprite;
    // The backdrops' layers, the HUD and the vignette are drawn only through their filled
    // tiles and kept as only those (see TextureStorage).
    TextureStorage storage = TextureStorage::Whole;
};

const Load kStage1[] = {
    {Kind::Music, "music_s1", "data/music1.ogg", false, Sprite::None},
    {Kind::Music, "music_s2", "data/music2.ogg", false, Sprite::None},
    {Kind::Music, "music_s3", "data/music3.ogg", false, Sprite::None},
    {Kind::Texture, "menulogo", "menulogo.png", true, Sprite::None},
    {Kind::Texture, "tovellogo", "tovellogo.png", true, Sprite::None},
    {Kind::Texture, "marlogo", "marlogo.png", true, Sprite::None},
    {Kind::Texture, "tex_button_a", "button_a.png", true, Sprite::Centred},
    {Kind::Texture, "tex_button_b", "button_b.png", true, Sprite::Centred},
    {Kind::Texture, "tex_button_x", "button_x.png", true, Sprite::Centred},
    {Kind::Texture, "tex_button_y", "button_y.png", true, Sprite::Centred},
    {Kind::Texture, "tex_key_esc", "key_esc.png", true, Sprite::Centred},
    {Kind::Sound, "sound_menu_sel", "data/menuSelected.wav", false, Sprite::None},
    {Kind::Sound, "sound_menu_click", "data/menuClick.wav", false, Sprite::None},
    {Kind::Font, "font_square", "data/square.ttf", false, Sprite::None},
    {Kind::Texture, "tex_vert_line", "verticalline.png", false, Sprite::None},
};

const Load kStage2[] = {
    {Kind::Sound, "sound_ticktock", "data/ticktock.wav", false, Sprite::None},
    {Kind::Sound, "sound_drop", "data/blockDrop.wav", false, Sprite::None},
    {Kind::Sound, "sound_expl", "data/blockExplosion.wav", false, Sprite::None},
    {Kind::Sound, "sound_hit", "data/blockHit.wav", false, Sprite::None},
    {Kind::Sound, "sound_bomb", "data/explosion.wav", false, Sprite::None},
    {Kind::Sound, "sound_rowc", "data/rowclearExplosion.wav", false, Sprite::None},
    {Kind::LevelPicture, "tex_game_won", "winner.png", true, Sprite::None},
    {Kind::LevelPicture, "tex_game_lost", "defeat.png", true, Sprite::None},
    {Kind::Texture, "tex_gameover_bg", "background_gameover.png", true, Sprite::None},
    {Kind::Shader, "shader_colorsplit", "colorSplit.fx", false, Sprite::None},
    {Kind::Shader, "shader_colorize", "colorize.fx", false, Sprite::None},
    {Kind::Shader, "shader_darken", "fade.fx", false, Sprite::None},
    {Kind::LevelPicture, "hud_l1", "hud_l1.png", false, Sprite::None, TextureStorage::PremultipliedTiles},
    {Kind::LevelPicture, "hud_l2", "hud_l2.png", false, Sprite::None, TextureStorage::PremultipliedTiles},
    {Kind::LevelPicture, "hud_l3", "hud_l3.png", false, Sprite::None, TextureStorage::PremultipliedTiles},
    {Kind::LevelPicture, "tex_mascot_male", "mascot_male.png", false, Sprite::None,
     TextureStorage::PremultipliedTiles},
    {Kind::LevelPicture, "block_anim_1", "block_anim_red.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_2", "block_anim_cyan.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_3", "block_anim_yellow.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_4", "block_anim_orange.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_5", "block_fragile.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_6", "block_metal.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_7", "block_anim_rowc.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_8", "bomb_anim_red.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_9", "bomb_anim_cyan.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_10", "bomb_anim_yellow.png", true, Sprite::None},
    {Kind::LevelPicture, "block_anim_11", "bomb_anim_orange.png", true, Sprite::None},
    {Kind::LevelPicture, "selector", "selector.png", true, Sprite::None},
    {Kind::LevelPicture, "tex_tut_arcade", "tutorial_arcade.png", true, Sprite::None},
    {Kind::LevelPicture, "tex_tut_puzzle", "tutorial_puzzle.png", true, Sprite::None},
};

// The arcade background's pictures (24 MB decoded) are left to that screen: it loads them
// when a level first starts and frees them whenever the menus are on show, so the menus come
// up sooner and the two backgrounds never sit in memory together.
const Load kStage3[] = {
    {Kind::Texture, "bg_me_l1.png", "bg_me_l1.png", true, Sprite::None, TextureStorage::FilledTiles},
    {Kind::Texture, "bg_me_l2.png", "bg_me_l2.png", true, Sprite::None, TextureStorage::FilledTiles},
    {Kind::Texture, "bg_me_l3.png", "bg_me_l3.png", true, Sprite::None, TextureStorage::FilledArea},
    {Kind::Texture, "bg_me_l4.png", "bg_me_l4.png", true, Sprite::None, TextureStorage::FilledArea},
    {Kind::Texture, "bg_me_l5.png", "bg_me_l5.png", true, Sprite::None, TextureStorage::FilledTiles},
    {Kind::Texture, "bg_me_l6.png", "bg_me_l6.png", true, Sprite::None, TextureStorage::FilledTiles},
    {Kind::Texture, "bg_me_l7.png", "bg_me_l7.png", true, Sprite::None, TextureStorage::FilledTiles},
    {Kind::Texture, "bg_me_fg1", "bg_me_fg1.png", false, Sprite::TopLeft, TextureStorage::FilledTiles},
    {Kind::Texture, "bg_me_fg2", "bg_me_fg2.png", false, Sprite::TopLeft, TextureStorage::FilledTiles},
    {Kind::Texture, "tex_vignette", "vignette.png", false, Sprite::TopLeft,
     TextureStorage::PremultipliedTiles},
    {Kind::Shader, "shader_lilyswing", "swinger.fx", false, Sprite::None},
};

void LoadOne(AssetManager& a, const Load& l)
{
    switch (l.kind)
    {
    case Kind::Texture:
    {
        TextureAsset* texture = a.LoadTexture(l.key, l.file, l.smooth, l.storage);
        if (l.sprite != Sprite::None)
            texture->GetSprite(l.sprite == Sprite::Centred);
        break;
    }
    case Kind::LevelPicture:
        a.RegisterTexture(l.key, l.file, l.smooth, l.storage);
        break;
    case Kind::Sound:
        a.LoadSound(l.key, l.file);
        break;
    case Kind::Music:
        a.LoadMusic(l.key, l.file);
        break;
    case Kind::Font:
        a.LoadFont(l.key, l.file);
        break;
    case Kind::Shader:
        a.LoadShader(l.key, l.file);
        break;
    }
}

template <size_t N>
void LoadAll(AssetManager& a, const Load (&stage)[N])
{
    for (const Load& l : stage)
        LoadOne(a, l);
}

template <size_t N>
void AddTextures(std::vector<std::string>& files, const Load (&stage)[N])
{
    for (const Load& l : stage)
        if (l.kind == Kind::Texture)
            files.push_back(l.file);
}
} // namespace

void PreloadAssets::StartDecoding()
{
    // Every picture of the three stages is decoded on the other cores while this thread
    // uploads them in the stages' order (the log keeps that order).
    std::vector<std::string> files;
    AddTextures(files, kStage1);
    AddTextures(files, kStage2);
    AddTextures(files, kStage3);
    mAssetManager->PrefetchTextures(files);
}

void PreloadAssets::LoadStage1()
{
    LoadAll(*mAssetManager, kStage1);
}

void PreloadAssets::LoadStage2()
{
    LoadAll(*mAssetManager, kStage2);
}

bool PreloadAssets::LoadNextStage3Entry(bool wait)
{
    if (mNextStage3Entry >= std::size(kStage3))
        return false;
    const Load& entry = kStage3[mNextStage3Entry];
    if (!wait && entry.kind == Kind::Texture && !mAssetManager->TextureReady(entry.file))
        return false;
    LoadOne(*mAssetManager, entry);
    ++mNextStage3Entry;
    return true;
}

void PreloadAssets::UnloadContent()
{
    mCore->mLog << "PreloadAssets::UnloadContent() Unloading content" << std::endl;
}

void PreloadAssets::HandleInput() {}

void PreloadAssets::HandleEvent(const sf::Event& event)
{
    (void)event; // closing the window while loading is ignored on purpose
}

void PreloadAssets::HandleMessage(int32_t message)
{
    if (message != CoreFadeBlack)
        return;
    FinishLoading();
    // The frame is black: bring the menu in under a fade back from black.
    mCore->StartScreenFade(0.f, 1.f, 1.f);
    mScreenManager->DeactivateScreen(this);
    mScreenManager->ActivateScreen("bg_blue", false);
    mScreenManager->ActivateScreen("menu_main", true);
}

void PreloadAssets::Update()
{
    if (!mFadeOutStarted)
    {
        mCore->StartScreenFade(1.f, 0.f, 1.f);
        mFadeOutStarted = true;
    }
    // One picture a frame, and only one already decoded: the upload is this thread's part of
    // the work, and the fade must not stall waiting for a decoder. Nothing once all are in.
    LoadNextStage3Entry(false);
}

void PreloadAssets::OnDeactivate()
{
    // Whoever takes the preload off the screen gets everything loaded.
    FinishLoading();
    // The loading picture is never shown again.
    mLoadingPicture = nullptr;
    mAssetManager->ReleaseTextures({"tex_loading_text"});
}

void PreloadAssets::Draw(sf::RenderWindow& window)
{
    if (mLoadingPicture)
        window.draw(*mLoadingPicture);
}

} // namespace KV
