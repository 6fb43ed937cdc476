#pragma once

#include "Interfaces/TScreen.h"

namespace KV
{

// Loads the shared assets and fades into the main menu.
class PreloadAssets : public TScreen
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
