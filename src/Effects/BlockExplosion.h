#pragma once

#include "Interfaces/TParticle.h"

namespace KV
{

// A large shard of a dying block, thrown up-left or up-right and pulled down.
class BlockExplosion : public TParticle
{
public:
    explicit BlockExplosion(ParticleSystem* owner);
    void Update() override;
};

} // namespace KV
