#pragma once

#include "Interfaces/ParticleSystem.h"

namespace KV
{

// The blast of a bomb: a slow cloud and a fan of sparks.
class BombExplosionSystem : public ParticleSystem
{
public:
    BombExplosionSystem();
    void LoadContent() override;
    void Draw() override;
    void Emit() override;
    void Spawn(int32_t count) override;
};

} // namespace KV
