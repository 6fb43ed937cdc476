#pragma once

#include "Interfaces/TParticle.h"

namespace KV
{

// The flash of a dying block: grows and fades.
class Explosion : public TParticle
{
public:
    explicit Explosion(ParticleSystem* owner);
    void Update() override;
};

} // namespace KV
