#pragma once

#include "Interfaces/TScreen.h"

namespace KV
{

// The credits.
class MenuCredits : public TScreen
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
