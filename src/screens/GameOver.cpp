#include "screens/GameOver.h"

namespace KV
{

void GameOver::LoadContent() {}

void GameOver::UnloadContent() {}

void GameOver::HandleInput() {}

void GameOver::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

void GameOver::Update() {}

void GameOver::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
