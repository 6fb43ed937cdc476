#pragma once

#include "Interfaces/TAsset.h"

#include <SFML/Graphics/Font.hpp>

namespace KV
{

// A font read from a file on disk (such as "data/square.ttf").
class FontAsset : public TAsset<sf::Font>
{
public:
    explicit FontAsset(const std::string& filename);

    void LoadAsset() override;
};

} // namespace KV
