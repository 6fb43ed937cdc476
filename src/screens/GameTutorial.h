#pragma once

#include "Interfaces/TScreen.h"
#include "screens/VeiledPicture.h"

#include <SFML/Graphics/Sprite.hpp>

#include <cstdint>
#include <string>

namespace KV
{

class FontAsset;
class TGamePlay;
class ShaderAsset;
class TextureAsset;

// A mode's instruction picture over the darkened board, shown the first time the mode is
// played. Play is paused while it is up; almost any key, button or click dismisses it.
class GameTutorial : public TScreen
{
public:
    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void HandleMessage(int32_t message) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // 0 Arcade, 1 Puzzle: the mode being played, taken when the screen opens.
    uint8_t mTutorialMode = 0;
    // The pictures are decoded only while the tutorial is up (2.3 MB each): a mode's is shown
    // once, and a level has no other use for them.
    TextureAsset* mArcadeTexture = nullptr;
    TextureAsset* mPuzzleTexture = nullptr;
    sf::Sprite mArcadePicture;
    VeiledPicture mVeiled;
    sf::Sprite mPuzzlePicture;
    ShaderAsset* mDarken = nullptr;
    const sf::Font* mFont = nullptr;
    // The game's brightness behind the picture, 1 = not darkened.
    float mPhase = 1.f;

    // The gameplay screen this overlay is shown over; set when the screens are registered.
    TGamePlay* mGame = nullptr;

    // The gamepad column of the Move line: one short name for a pair of bindings that share a
    // control ("Stick", "D-pad"), else both names.
    static std::string PadPairName(int32_t left, int32_t right);

private:
    // The player's keys and buttons on the picture's Controls rows.
    void DrawBindings(sf::RenderWindow& window, const sf::Vector2f& pictureTopLeft, sf::Uint8 alpha);
    void DrawPuzzleHelpKeys(sf::RenderWindow& window);
};

} // namespace KV
