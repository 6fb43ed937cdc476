#pragma once

#include "Interfaces/TScreen.h"

namespace KV
{

// The gameplay screen: the well, the HUD and the player's moves.
class GameMain : public TScreen
{
public:
    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
};

} // namespace KV
