#include "screens/MenuCredits.h"

namespace KV
{

void MenuCredits::LoadContent() {}

void MenuCredits::UnloadContent() {}

void MenuCredits::HandleInput() {}

void MenuCredits::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

void MenuCredits::Update() {}

void MenuCredits::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
