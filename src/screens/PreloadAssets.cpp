#include "screens/PreloadAssets.h"

#include "Classes/AssetManager.h"
#include "Classes/ScreenManager.h"

#include <string>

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

    LoadStage1();
    PumpOneEvent();
    LoadStage2();
    PumpOneEvent();
    LoadStage3();
    mCore->mLog << "PreloadAssets::LoadContent() Content loaded" << std::endl;
}

void PreloadAssets::PumpOneEvent()
{
    sf::Event event;
    mCore->mWindow.pollEvent(event);
}

void PreloadAssets::LoadStage1()
{
    AssetManager& a = *mAssetManager;
    a.LoadMusic("music_s1", "data/music1.ogg");
    a.LoadMusic("music_s2", "data/music2.ogg");
    a.LoadMusic("music_s3", "data/music3.ogg");
    a.LoadTexture("menulogo", "menulogo.png", true);
    a.LoadTexture("tovellogo", "tovellogo.png", true);
    a.LoadTexture("marlogo", "marlogo.png", true);
    a.LoadTexture("tex_button_a", "button_a.png", true)->GetSprite(true);
    a.LoadTexture("tex_button_b", "button_b.png", true)->GetSprite(true);
    a.LoadTexture("tex_button_x", "button_x.png", true)->GetSprite(true);
    a.LoadTexture("tex_button_y", "button_y.png", true)->GetSprite(true);
    a.LoadTexture("tex_key_esc", "key_esc.png", true)->GetSprite(true);
    a.LoadSound("sound_menu_sel", "data/menuSelected.wav");
    a.LoadSound("sound_menu_click", "data/menuClick.wav");
    a.LoadFont("font_square", "data/square.ttf");
    a.LoadTexture("tex_vert_line", "verticalline.png", false);
}

void PreloadAssets::LoadStage2()
{
    AssetManager& a = *mAssetManager;
    a.LoadSound("sound_ticktock", "data/ticktock.wav");
    a.LoadSound("sound_drop", "data/blockDrop.wav");
    a.LoadSound("sound_expl", "data/blockExplosion.wav");
    a.LoadSound("sound_hit", "data/blockHit.wav");
    a.LoadSound("sound_bomb", "data/explosion.wav");
    a.LoadSound("sound_rowc", "data/rowclearExplosion.wav");
    a.LoadTexture("tex_game_won", "winner.png", true);
    a.LoadTexture("tex_game_lost", "defeat.png", true);
    a.LoadTexture("tex_gameover_bg", "background_gameover.png", true);
    a.LoadShader("shader_colorsplit", "colorSplit.fx");
    a.LoadShader("shader_colorize", "colorize.fx");
    a.LoadShader("shader_darken", "fade.fx");
    a.LoadTexture("hud_l1", "hud_l1.png", false)->GetSprite(false);
    a.LoadTexture("hud_l2", "hud_l2.png", false)->GetSprite(false);
    a.LoadTexture("hud_l3", "hud_l3.png", false)->GetSprite(false);
    a.LoadTexture("tex_mascot_male", "mascot_male.png", false);
    const char* blocks[] = {"block_anim_red.png",    "block_anim_cyan.png", "block_anim_yellow.png",
                            "block_anim_orange.png", "block_fragile.png",   "block_metal.png",
                            "block_anim_rowc.png",   "bomb_anim_red.png",   "bomb_anim_cyan.png",
                            "bomb_anim_yellow.png",  "bomb_anim_orange.png"};
    for (int i = 0; i < 11; ++i)
        a.LoadTexture("block_anim_" + std::to_string(i + 1), blocks[i], true);
    a.LoadTexture("selector", "selector.png", true);
    a.LoadTexture("tex_tut_arcade", "tutorial_arcade.png", true);
    a.LoadTexture("tex_tut_puzzle", "tutorial_puzzle.png", true);
}

void PreloadAssets::LoadStage3()
{
    AssetManager& a = *mAssetManager;
    for (int n = 1; n <= 7; ++n)
    {
        const std::string file = "bg_me_l" + std::to_string(n) + ".png";
        a.LoadTexture(file, file, true);
    }
    a.LoadTexture("bg_me_fg1", "bg_me_fg1.png", false)->GetSprite(false);
    a.LoadTexture("bg_me_fg2", "bg_me_fg2.png", false)->GetSprite(false);
    a.LoadTexture("tex_vignette", "vignette.png", false)->GetSprite(false);
    // The arcade background's pictures (24 MB decoded) are left to that screen: it loads them
    // when a level first starts and frees them whenever the menus are on show, so the menus
    // come up sooner and the two backgrounds never sit in memory together.
    a.LoadShader("shader_lilyswing", "swinger.fx");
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
    // The frame is black: bring the menu in under a fade back from black.
    mCore->StartScreenFade(0.f, 1.f, 1.f);
    mScreenManager->DeactivateScreen(this);
    mScreenManager->ActivateScreen("bg_blue", false);
    mScreenManager->ActivateScreen("menu_main", true);
}

void PreloadAssets::Update()
{
    if (mFadeOutStarted)
        return;
    mCore->StartScreenFade(1.f, 0.f, 1.f);
    mFadeOutStarted = true;
}

void PreloadAssets::Draw(sf::RenderWindow& window)
{
    if (mLoadingPicture)
        window.draw(*mLoadingPicture);
}

} // namespace KV
