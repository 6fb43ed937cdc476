#include "screens/GamePauseMenu.h"

namespace KV
{

void GamePauseMenu::LoadContent() {}

void GamePauseMenu::UnloadContent() {}

void GamePauseMenu::HandleInput() {}

void GamePauseMenu::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

void GamePauseMenu::Update() {}

void GamePauseMenu::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
