#pragma once

#include "screens/VeiledPicture.h"

#include <SFML/Graphics.hpp>

#include <map>
#include <string>

namespace KV
{

class AssetManager;
class Core;
class ShaderAsset;

// What the game-over, pause and confirmation overlays share: the panel that pops open over a
// darkened frame, the darkening shader, the button and key icons and the font.
class OverlayPanel
{
public:
    enum class State
    {
        Idle,
        Opening,
        Open,
        Closing
    };

    // Loads the panel, "shader_darken" (phase 1: no darkening yet), the seven icons and the
    // font. The game-over and pause screens move the Return key icon's origin to its left
    // side (enterOrigin), so that it lines up with the texts beside it.
    void Load(AssetManager* assets, bool enterOrigin);

    // Panel squeezed flat and five times too wide; it pops open from there.
    void StartOpening();
    void StartClosing();
    // One fixed step. Opening widens to 1 by a 14th of the way per step and grows the height
    // by 1/`heightDivisor` of the way (at least 0.001); closing shrinks by a 7th and an 8.5th.
    // The darkening follows the height while the panel moves. Returns true on the step the
    // closing panel vanished.
    bool Step(float heightDivisor);
    // Darkening as the height says: 1 leaves the frame as it is, about 0.7 when fully open.
    void SetPhase(float phase);
    // Panel colour and scale from the height; `heightScale` flattens the panel per screen.
    void ApplyToSprite(float heightScale);

    // Redraws the frame drawn so far through the darkening shader, then the panel at `at`.
    // Under a software renderer, with the panel open (upright, at its own size, on whole
    // pixels: the pause menu's; the others flatten it), the veil goes around the panel and the
    // panel is one picture of itself over the veil (see VeiledPicture), kept while it stays open.
    void DrawBackdrop(Core* core, const sf::Vector2f& at);
    sf::Sprite* Icon(const std::string& name) const;
    // Icons, colour and position in one go.
    void DrawIcon(sf::RenderWindow& window, const std::string& name, const sf::Vector2f& at,
                  const sf::Color& colour) const;

    State mState = State::Idle;
    float mScaleX = 5.f;
    float mScaleY = 0.f;
    sf::Sprite* mPanel = nullptr;
    ShaderAsset* mDarken = nullptr;
    // The backdrop's brightness, 1 = not darkened.
    float mPhase = 1.f;
    const sf::Font* mFont = nullptr;
    std::map<std::string, sf::Sprite*> mIcons;

private:
    AssetManager* mAssets = nullptr;
    VeiledPicture mVeiled;
};

} // namespace KV
