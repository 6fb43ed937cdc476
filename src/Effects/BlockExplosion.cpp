/*
 * Fills the ranges a block's shard starts from and moves by, and leaves Update empty with
 * mCustomUpdate off, so no motion of its own is coded here.
 */
#include "Effects/BlockExplosion.h"

#include "Interfaces/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

BlockExplosion::BlockExplosion(ParticleSystem* owner) : TParticle(owner)
{
    mLifetimeMin = 2200;
    mLifetimeMax = 2200;
    mScaleMin = 1.12;
    mScaleMax = 1.4;
    mScaleSpeedMin = -1.3;
    mScaleSpeedMax = -1.37;
    mAlphaMin = 0.95;
    mAlphaMax = 1.0;
    // Zero keeps the alpha as it began: a shard goes by its negative scale speed, shrinking
    // instead of fading.
    mAlphaSpeed = 0.0;
    mRotationMin = 0.0;
    mRotationMax = 360.0;
    mRotationSpeedMin = -360.0;
    mRotationSpeedMax = 360.0;
    mSpeedMin = 210.0;
    mSpeedMax = 300.0;
    mDampingMin = 0.94;
    mDampingMax = 0.975;
    mDriftMin = sf::Vector2<double>(0.0, 0.0);
    mDriftMax = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMin = sf::Vector2<double>(0.0, 2.0);
    mAccelerationMax = sf::Vector2<double>(0.0, 5.2);
    mBlendMode = sf::BlendAdd;
    mCustomUpdate = false;
    mDieWhenInvisible = true;
}

void BlockExplosion::Update() {}

} // namespace KV
