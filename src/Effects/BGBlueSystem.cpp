/*
 * Loads the mote textures and creates motes around fixed birth points. LoadContent fills both the
 * texture list and the points, so Spawn creates nothing before it has run. For each mote Spawn
 * picks a texture and a point independently, then scatters the position by up to 25 pixels each
 * way.
 */
#include "Effects/BGBlueSystem.h"

#include "Classes/AssetManager.h"
#include "Classes/Core.h"
#include "Effects/BGBlueSpark.h"

namespace KV
{

BGBlueSystem::BGBlueSystem()
{
    // Nothing of this system emits by itself: bursts come from Spawn.
    mEmissionRate = 0;
    mAngleMin = 0.0;
    mAngleMax = 360.0;
    mDrawnByGameplay = false;
}

void BGBlueSystem::LoadContent()
{
    static const char* const kTextures[][2] = {
        {"bg_me_particle1", "bg_me_particle1.png"},
        {"bg_me_particle2", "bg_me_particle2.png"},
        {"bg_me_particle3", "bg_me_particle3.png"},
    };
    // Cleared first so that loading again does not list the textures twice; without an asset
    // manager the list stays empty.
    mTextures.clear();
    if (mCore && mCore->GetAssetManager())
        for (const auto& t : kTextures)
            mTextures.push_back(mCore->GetAssetManager()->LoadTexture(t[0], t[1], true)->mAsset.get());
    // The first two motes are round: turned, they look the same (see mUprightTextures). The
    // hexagon keeps its turn.
    mUprightTextures.clear();
    // The size check keeps indices 0 and 1 valid when nothing was loaded.
    if (mCore && mCore->mSoftwareRenderer && mTextures.size() == 3)
        mUprightTextures = {mTextures[0], mTextures[1]};
    mSpawnPoints = {{384, 87},  {694, 130}, {1031, 166}, {937, 574}, {1041, 748}, {756, 726},
                    {504, 856}, {164, 843}, {525, 523},  {570, 519}, {622, 528},  {659, 559}};
}

void BGBlueSystem::Draw()
{
    DrawGlow();
}

void BGBlueSystem::Emit()
{
    EmitDefault();
}

void BGBlueSystem::Spawn(int32_t count)
{
    const sf::Vector2u size = mWindow ? mWindow->getSize() : sf::Vector2u(1440, 900);
    // In a 1920 x 1080 window the shift is (-240, -90), so the point (384, 87) lands at (624,
    // 177).
    const sf::Vector2f shift(720.f - size.x / 2.f, 450.f - size.y / 2.f);
    // An empty list ends the loop at once; otherwise RandomInt would be given the range 0 to -1.
    for (int32_t i = 0; i < count && !mTextures.empty() && !mSpawnPoints.empty(); ++i)
    {
        const int32_t texture = RandomInt(0, static_cast<int32_t>(mTextures.size()) - 1);
        const int32_t point = RandomInt(0, static_cast<int32_t>(mSpawnPoints.size()) - 1);
        sf::Vector2f at = mSpawnPoints[static_cast<size_t>(point)] - shift;
        at.x += static_cast<float>(RandomInt(-25, 25));
        at.y += static_cast<float>(RandomInt(-25, 25));
        Create<BGBlueSpark>(static_cast<size_t>(texture), at, 230.0, 310.0);
    }
}

} // namespace KV
