#pragma once

#include "Interfaces/TParticle.h"

namespace KV
{

// A spark of the arcade background: shoots up, slows down, then drifts up at 30 px/s while
// its alpha falls one unit per step; it ends when the alpha reaches 0.
class BGArcadeSpark : public TParticle
{
public:
    explicit BGArcadeSpark(ParticleSystem* owner);
    void Update() override;
};

} // namespace KV
