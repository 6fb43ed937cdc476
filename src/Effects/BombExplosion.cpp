/*
 * Fills the ranges for a bomb's cloud, which turns, shrinks and fades where it was created, with
 * Update left empty.
 */
#include "Effects/BombExplosion.h"

#include "Interfaces/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

BombExplosion::BombExplosion(ParticleSystem* owner) : TParticle(owner)
{
    mLifetimeMin = 4000;
    mLifetimeMax = 4000;
    mScaleMin = 0.8;
    mScaleMax = 1.4;
    mScaleSpeedMin = -0.2;
    mScaleSpeedMax = -0.21;
    mAlphaMin = 0.4;
    mAlphaMax = 0.6;
    mAlphaSpeed = -0.4;
    mRotationMin = -180.0;
    mRotationMax = 180.0;
    mRotationSpeedMin = -100.0;
    mRotationSpeedMax = 100.0;
    // Zero speed, drift and acceleration together hold the cloud in place; whatever angle the
    // system passes to Create then has nothing to act on.
    mSpeedMin = 0.0;
    mSpeedMax = 0.0;
    mDampingMin = 1.0;
    mDampingMax = 1.0;
    mDriftMin = sf::Vector2<double>(0.0, 0.0);
    mDriftMax = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMin = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMax = sf::Vector2<double>(0.0, 0.0);
    mBlendMode = sf::BlendAdd;
    mCustomUpdate = false;
    mDieWhenInvisible = true;
}

void BombExplosion::Update() {}

} // namespace KV
