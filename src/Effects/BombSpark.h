#pragma once

#include "Interfaces/TParticle.h"

namespace KV
{

// A burning spark thrown up by a bomb.
class BombSpark : public TParticle
{
public:
    explicit BombSpark(ParticleSystem* owner);
    void Update() override;
};

} // namespace KV
