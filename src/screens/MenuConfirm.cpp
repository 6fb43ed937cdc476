#include "screens/MenuConfirm.h"

namespace KV
{

void MenuConfirm::LoadContent() {}

void MenuConfirm::UnloadContent() {}

void MenuConfirm::HandleInput() {}

void MenuConfirm::HandleEvent(const sf::Event& event)
{
    if (event.type == sf::Event::Closed)
        mCore->Quit(0);
}

void MenuConfirm::Update() {}

void MenuConfirm::Draw(sf::RenderWindow& window) { (void)window; }

} // namespace KV
