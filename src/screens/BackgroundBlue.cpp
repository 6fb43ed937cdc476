#include "screens/BackgroundBlue.h"

namespace KV
{

void BackgroundBlue::LoadContent() {}

void BackgroundBlue::UnloadContent() {}

void BackgroundBlue::HandleInput() {}

void BackgroundBlue::HandleEvent(const sf::Event& event)
{
    (void)event; // the window's close request is the other screens' business
}

void BackgroundBlue::Update() {}

void BackgroundBlue::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
