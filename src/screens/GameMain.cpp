#include "screens/GameMain.h"

namespace KV
{

void GameMain::LoadContent() {}

void GameMain::UnloadContent() {}

void GameMain::HandleInput() {}

void GameMain::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->mWindow.close();
}

void GameMain::Update() {}

void GameMain::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
