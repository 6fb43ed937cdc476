#include "screens/GameTutorial.h"

namespace KV
{

void GameTutorial::LoadContent() {}

void GameTutorial::UnloadContent() {}

void GameTutorial::HandleInput() {}

void GameTutorial::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed && !mFading)
        BeginFadeOut();
}

void GameTutorial::Update() {}

void GameTutorial::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
