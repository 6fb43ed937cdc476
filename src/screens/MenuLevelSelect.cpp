#include "screens/MenuLevelSelect.h"

namespace KV
{

void MenuLevelSelect::LoadContent() {}

void MenuLevelSelect::UnloadContent() {}

void MenuLevelSelect::HandleInput() {}

void MenuLevelSelect::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

void MenuLevelSelect::Update() {}

void MenuLevelSelect::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
