#pragma once

#include "Interfaces/TParticle.h"

namespace KV
{

// A small fragment of a dying block: flies out straight, then starts to fall.
class ExplosionParticle : public TParticle
{
public:
    explicit ExplosionParticle(ParticleSystem* owner);
    void Update() override;

    // Started when the fragment is made; its fall begins 100 ms later.
    sf::Time mCreated;
};

} // namespace KV
