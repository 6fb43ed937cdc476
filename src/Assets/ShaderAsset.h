#pragma once

#include "Interfaces/TAsset.h"

#include <SFML/Graphics.hpp>

namespace KV
{

class PakReader;

// A fragment shader from the (scrambled) shader pack.
class ShaderAsset : public TAsset<sf::Shader>
{
public:
    explicit ShaderAsset(const std::string& filename);

    void LoadAsset() override;
    virtual void LoadAsset(PakReader& reader);
};

} // namespace KV
