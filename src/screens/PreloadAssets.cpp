#include "screens/PreloadAssets.h"

namespace KV
{

void PreloadAssets::LoadContent() {}

void PreloadAssets::UnloadContent() {}

void PreloadAssets::HandleInput() {}

void PreloadAssets::HandleEvent(const sf::Event& event)
{
    (void)event; // the window's close request is the other screens' business
}

void PreloadAssets::Update() {}

void PreloadAssets::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
