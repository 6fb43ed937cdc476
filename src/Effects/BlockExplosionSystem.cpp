/*
 * Builds the burst of a destroyed block out of three particle types that share one texture list.
 * LoadContent fills that list in a fixed order, and Explode picks from it by adding an offset to
 * the colour, so textures must be loaded before a burst is asked for. Spawn is the same burst with
 * the colour left to chance.
 */
#include "Effects/BlockExplosionSystem.h"

#include "Classes/AssetManager.h"
#include "Classes/Core.h"
#include "Effects/BlockExplosion.h"
#include "Effects/Explosion.h"
#include "Effects/ExplosionParticle.h"

namespace KV
{

BlockExplosionSystem::BlockExplosionSystem()
{
    // Nothing of this system emits by itself: bursts come from Spawn.
    mEmissionRate = 0;
    mAngleMin = 120.0;
    mAngleMax = 420.0;
    mDrawnByGameplay = true;
}

void BlockExplosionSystem::LoadContent()
{
    // The row order matters, as Explode indexes it: fragments at 0..3, shards at 4..7, flashes at
    // 8..11, each in the order red, blue, yellow, orange, and the fragile flash at 12, equal to
    // kFragile.
    static const char* const kTextures[][2] = {
        {"block_exp_particle_red", "particle_red.png"},
        {"block_exp_particle_blue", "particle_blue.png"},
        {"block_exp_particle_yellow", "particle_yellow.png"},
        {"block_exp_particle_orange", "particle_orange.png"},
        {"block_exp_particle2_red", "particle_red2.png"},
        {"block_exp_particle2_blue", "particle_blue2.png"},
        {"block_exp_particle2_yellow", "particle_yellow2.png"},
        {"block_exp_particle2_orange", "particle_orange2.png"},
        {"block_exp_red", "exp_red.png"},
        {"block_exp_blue", "exp_blue.png"},
        {"block_exp_yellow", "exp_yellow.png"},
        {"block_exp_orange", "exp_orange.png"},
        {"block_exp_fragile", "exp_fragile.png"},
    };
    mTextures.clear();
    if (mCore && mCore->GetAssetManager())
        for (const auto& t : kTextures)
            mTextures.push_back(mCore->GetAssetManager()->LoadTexture(t[0], t[1], true)->mAsset.get());
}

void BlockExplosionSystem::Draw()
{
    DrawDefault();
}

void BlockExplosionSystem::Emit()
{
    EmitDefault();
}

void BlockExplosionSystem::Spawn(int32_t count)
{
    Explode(count, -1);
}

void BlockExplosionSystem::Explode(int32_t count, int32_t kind)
{
    if (count == 0)
        return;
    const sf::Vector2f flash(mPosition.x, mPosition.y - 5.f);
    for (int32_t i = 0; i < count; ++i)
    {
        // The pick overwrites `kind`, so later turns of the loop keep the first turn's colour.
        if (kind == -1)
            kind = RandomInt(0, 3);
        if (kind == kFragile)
        {
            // A fragile block only flashes, whatever the count.
            Create<Explosion>(kFragile, flash, mAngleMin, mAngleMax);
            Create<Explosion>(kFragile, flash, mAngleMin, mAngleMax);
            return;
        }
        if (kind < 0 || kind > 3)
            return; // no texture set for other kinds
        const size_t colour = static_cast<size_t>(kind);
        // With count 5 and kind 1, turns 0 and 1 add flashes (texture 9), turns 0, 2 and 4 shards
        // (5), turns 1 and 3 fragments (1).
        if (i < 2)
            Create<Explosion>(colour + 8, flash, mAngleMin, mAngleMax);
        if (i % 2 == 0)
        {
            const double angle = 60.0 * (5 + RandomInt(-1, 0)); // 240 or 300: up-left or up-right
            Create<BlockExplosion>(colour + 4, mPosition, angle, angle);
        }
        else
            Create<ExplosionParticle>(colour, mPosition, mAngleMin, mAngleMax);
    }
}

} // namespace KV
