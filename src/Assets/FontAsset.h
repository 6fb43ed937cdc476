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
    ~FontAsset() override;

    void Init(Core* core) override;
    void LoadAsset() override;
    virtual void UnloadAsset();
};

} // namespace KV
