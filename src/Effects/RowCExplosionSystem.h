#pragma once

#include "Interfaces/ParticleSystem.h"

namespace KV
{

// The beams of a row-clear block: along its row and, once, across it.
class RowCExplosionSystem : public ParticleSystem
{
public:
    RowCExplosionSystem();
    void LoadContent() override;
    void Draw() override;
    void Emit() override;
    void Spawn(int32_t count) override;

    // One beam at `position`, turned upright and smaller.
    void SpawnVertical(const sf::Vector2f& position);
};

} // namespace KV
