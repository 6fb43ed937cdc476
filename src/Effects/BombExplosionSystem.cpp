/*
 * Makes a bomb's blast from two particle types, one cloud and four sparks for each unit of the
 * count. LoadContent must run before Spawn, which names its textures by their position in the
 * list: 0 for the cloud, 1 for the sparks. Both start at mPosition.
 */
#include "Effects/BombExplosionSystem.h"

#include "Classes/AssetManager.h"
#include "Classes/Core.h"
#include "Effects/BombExplosion.h"
#include "Effects/BombSpark.h"

namespace KV
{

BombExplosionSystem::BombExplosionSystem()
{
    // Nothing of this system emits by itself: bursts come from Spawn.
    mEmissionRate = 0;
    mAngleMin = 0.0;
    mAngleMax = 360.0;
    mDrawnByGameplay = true;
}

void BombExplosionSystem::LoadContent()
{
    static const char* const kTextures[][2] = {
        {"block_exp_bomb", "exp_bomb.png"},
        {"block_exp_bomb_spark", "exp_spark.png"},
    };
    mTextures.clear();
    if (mCore && mCore->GetAssetManager())
        for (const auto& t : kTextures)
            mTextures.push_back(mCore->GetAssetManager()->LoadTexture(t[0], t[1], true)->mAsset.get());
}

void BombExplosionSystem::Draw()
{
    DrawDefault();
}

void BombExplosionSystem::Emit()
{
    EmitDefault();
}

void BombExplosionSystem::Spawn(int32_t count)
{
    // A count of 2 gives 2 clouds and 8 sparks; zero or less gives nothing.
    for (int32_t i = 0; i < count; ++i)
    {
        Create<BombExplosion>(0, mPosition, mAngleMin, mAngleMax);
        for (int s = 0; s < 4; ++s)
        {
            // 240..300 degrees: up-left to straight up, one direction per spark.
            const double angle = 300.0 + static_cast<int32_t>(U(-1.0, 0.0) * 60.0);
            // Passing one value as both ends of the range pins the direction: a draw of -0.5 gives
            // 270 for this spark.
            Create<BombSpark>(1, mPosition, angle, angle);
        }
    }
}

} // namespace KV
