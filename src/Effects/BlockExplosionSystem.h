#pragma once

#include "Interfaces/ParticleSystem.h"

namespace KV
{

// The burst of a destroyed coloured or fragile block: flashes, shards and fragments in the
// block's colour.
class BlockExplosionSystem : public ParticleSystem
{
public:
    BlockExplosionSystem();
    void LoadContent() override;
    void Draw() override;
    void Emit() override;
    void Spawn(int32_t count) override;

    // The burst of one block: `kind` 0..3 is the colour (red, blue, yellow, orange), 12 a
    // fragile block, -1 a colour picked at random for the whole call.
    void Explode(int32_t count, int32_t kind);
    static constexpr int32_t kFragile = 12;
};

} // namespace KV
