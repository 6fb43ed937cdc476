#include "Effects/BGArcadeSystem.h"

#include "Classes/AssetManager.h"
#include "Classes/Core.h"
#include "Effects/BGArcadeSpark.h"

namespace KV
{

BGArcadeSystem::BGArcadeSystem()
{
    // Nothing of this system emits by itself: bursts come from Spawn.
    mEmissionRate = 0;
    mAngleMin = 0.0;
    mAngleMax = 360.0;
    mDrawnByGameplay = false;
}

void BGArcadeSystem::LoadContent()
{
    static const char* const kTextures[][2] = {
        {"bg_ar_particle", "bg_ar_particle.png"},
    };
    mTextures.clear();
    if (mCore && mCore->GetAssetManager())
        for (const auto& t : kTextures)
            mTextures.push_back(mCore->GetAssetManager()->LoadTexture(t[0], t[1], true)->mAsset.get());
    // The sparks are round dots: turned, they look the same (see mUprightTextures).
    mUprightTextures.clear();
    if (mCore && mCore->mSoftwareRenderer)
        mUprightTextures = mTextures;
}

void BGArcadeSystem::Draw()
{
    DrawGlow();
}

void BGArcadeSystem::Emit()
{
    EmitDefault();
}

void BGArcadeSystem::Spawn(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const sf::Vector2f at(mPosition.x + static_cast<float>(RandomInt(-40, 40)), mPosition.y);
        Create<BGArcadeSpark>(0, at, 200.0, 336.0);
    }
}

} // namespace KV
