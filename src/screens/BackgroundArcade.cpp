#include "screens/BackgroundArcade.h"

namespace KV
{

void BackgroundArcade::LoadContent() {}

void BackgroundArcade::UnloadContent() {}

void BackgroundArcade::HandleInput() {}

void BackgroundArcade::HandleEvent(const sf::Event& event)
{
    (void)event; // the window's close request is the other screens' business
}

void BackgroundArcade::Update() {}

void BackgroundArcade::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
