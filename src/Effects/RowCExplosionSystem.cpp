#include "Effects/RowCExplosionSystem.h"

#include "Classes/AssetManager.h"
#include "Classes/Core.h"
#include "Effects/RowCExplosion.h"

namespace KV
{

RowCExplosionSystem::RowCExplosionSystem()
{
    // Nothing of this system emits by itself: bursts come from Spawn.
    mEmissionRate = 0;
    mAngleMin = 0.0;
    mAngleMax = 360.0;
    mDrawnByGameplay = true;
}

void RowCExplosionSystem::LoadContent()
{
    static const char* const kTextures[][2] = {
        {"block_exp_rowclear", "exp_rowclear.png"},
    };
    mTextures.clear();
    if (mCore && mCore->GetAssetManager())
        for (const auto& t : kTextures)
            mTextures.push_back(mCore->GetAssetManager()->LoadTexture(t[0], t[1], true)->mAsset.get());
}

void RowCExplosionSystem::Draw()
{
    DrawDefault();
}

void RowCExplosionSystem::Emit()
{
    EmitDefault();
}

void RowCExplosionSystem::Spawn(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        Create<RowCExplosion>(0, mPosition, mAngleMin, mAngleMax);
}

void RowCExplosionSystem::SpawnVertical(const sf::Vector2f& position)
{
    // Made by hand rather than through Create: the turn and the size come after the
    // initialisation and before the beam joins the list.
    if (mTextures.empty() || !mTextures[0])
        return;
    auto beam = std::make_shared<RowCExplosion>(this);
    beam->InitSprite(*mTextures[0]);
    InitParticle(*beam, position, mAngleMin, mAngleMax);
    beam->mSprite->setScale(0.75f, 0.75f);
    beam->mSprite->setRotation(90.f);
    mParticles.push_back(beam);
}

} // namespace KV
