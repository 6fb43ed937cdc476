#pragma once

#include "Interfaces/TParticle.h"

namespace KV
{

// The slow blast cloud of a bomb.
class BombExplosion : public TParticle
{
public:
    explicit BombExplosion(ParticleSystem* owner);
    void Update() override;
};

} // namespace KV
