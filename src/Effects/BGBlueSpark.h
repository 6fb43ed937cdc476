#pragma once

#include "Interfaces/TParticle.h"

namespace KV
{

// A mote of the blue background: fades in to alpha 90, then out, while it sinks and sways.
class BGBlueSpark : public TParticle
{
public:
    explicit BGBlueSpark(ParticleSystem* owner);
    void Update() override;

    float mFadeValue = 0.f;
    // 0 fading in, 1 fading out, 2 done.
    int32_t mPhase = 0;
};

} // namespace KV
