#pragma once

#include "Interfaces/TScreen.h"

#include <map>
#include <string>

namespace KV
{

// The credits picture over the main menu, with a "Back" hint; any back input or a click
// fades it out and gives the main menu its focus back.
class MenuCredits : public TScreen
{
public:
    void LoadContent() override;
    void UnloadContent() override;
    void HandleInput() override;
    void HandleEvent(const sf::Event& event) override;
    void HandleMessage(int32_t message) override;
    void Update() override;
    void Draw(sf::RenderWindow& window) override;
    void UpdateLayout() override;
    void OnActivate() override;

    sf::Sprite* mPicture = nullptr;
    std::map<std::string, sf::Sprite*> mIcons;
    const sf::Font* mFont = nullptr;

private:
    void SetMainMenuFocus(bool focused);
};

} // namespace KV
