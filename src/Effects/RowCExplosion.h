#pragma once

#include "Interfaces/TParticle.h"

namespace KV
{

// The beam of a row-clear block.
class RowCExplosion : public TParticle
{
public:
    explicit RowCExplosion(ParticleSystem* owner);
    void Update() override;

    sf::Time mCreated;
};

} // namespace KV
