#pragma once

#include "Interfaces/ParticleSystem.h"

namespace KV
{

// The rising sparks of the arcade background. Its screen sets the emitter below the window
// and spawns; it draws them itself, in the glow form.
class BGArcadeSystem : public ParticleSystem
{
public:
    BGArcadeSystem();
    void LoadContent() override;
    void Draw() override;
    void Emit() override;
    void Spawn(int32_t count) override;
};

} // namespace KV
