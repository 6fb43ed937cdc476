#pragma once

#include "Interfaces/ParticleSystem.h"

namespace KV
{

// The floating motes of the blue background, born at fixed points of the 1440 x 900 picture
// (its middle on the window's middle).
class BGBlueSystem : public ParticleSystem
{
public:
    BGBlueSystem();
    void LoadContent() override;
    void Draw() override;
    void Emit() override;
    void Spawn(int32_t count) override;

    // Birth points on the 1440 x 900 picture, filled by LoadContent.
    std::vector<sf::Vector2f> mSpawnPoints;
};

} // namespace KV
