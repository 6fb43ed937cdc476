#include "screens/MenuMain.h"

namespace KV
{

void MenuMain::LoadContent() {}

void MenuMain::UnloadContent() {}

void MenuMain::HandleInput() {}

void MenuMain::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->mWindow.close();
}

void MenuMain::Update() {}

void MenuMain::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
