/*
 * Fills the ranges for a bomb's spark, thrown fast, slowed by damping and pulled down, with Update
 * left empty.
 */
#include "Effects/BombSpark.h"

#include "Interfaces/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

BombSpark::BombSpark(ParticleSystem* owner) : TParticle(owner)
{
    mLifetimeMin = 3000;
    mLifetimeMax = 3000;
    mScaleMin = 1.1;
    mScaleMax = 1.4;
    mScaleSpeedMin = -0.85;
    mScaleSpeedMax = -0.95;
    mAlphaMin = 1.0;
    mAlphaMax = 1.0;
    // The alpha holds at 1, so the negative scale speed is what makes a spark vanish; it is
    // blended by alpha, where the cloud adds its light.
    mAlphaSpeed = 0.0;
    mRotationMin = -360.0;
    mRotationMax = 360.0;
    mRotationSpeedMin = -400.0;
    mRotationSpeedMax = 400.0;
    mSpeedMin = 310.0;
    mSpeedMax = 400.0;
    mDampingMin = 0.95;
    mDampingMax = 0.975;
    mDriftMin = sf::Vector2<double>(0.0, 0.0);
    mDriftMax = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMin = sf::Vector2<double>(0.0, 4.0);
    mAccelerationMax = sf::Vector2<double>(0.0, 6.2);
    mBlendMode = sf::BlendAlpha;
    mCustomUpdate = false;
    mDieWhenInvisible = true;
}

void BombSpark::Update() {}

} // namespace KV
