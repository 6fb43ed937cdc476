/*
 * Fills the ranges for the flash of a block's burst, which stays in place and swells as it fades,
 * with Update left empty.
 */
#include "Effects/Explosion.h"

#include "Interfaces/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

Explosion::Explosion(ParticleSystem* owner) : TParticle(owner)
{
    mLifetimeMin = 2000;
    mLifetimeMax = 2000;
    mScaleMin = 0.85;
    mScaleMax = 1.1;
    mScaleSpeedMin = 0.4;
    mScaleSpeedMax = 0.5;
    mAlphaMin = 0.7;
    mAlphaMax = 0.8;
    // The scale speed is positive, so this fade is what ends the flash from view; with zero speed
    // the damping below has nothing to slow.
    mAlphaSpeed = -0.54;
    mRotationMin = 0.0;
    mRotationMax = 360.0;
    mRotationSpeedMin = -100.0;
    mRotationSpeedMax = 100.0;
    mSpeedMin = 0.0;
    mSpeedMax = 0.0;
    mDampingMin = 0.975;
    mDampingMax = 0.99;
    mDriftMin = sf::Vector2<double>(0.0, 0.0);
    mDriftMax = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMin = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMax = sf::Vector2<double>(0.0, 0.0);
    mBlendMode = sf::BlendAdd;
    mCustomUpdate = false;
    mDieWhenInvisible = true;
}

void Explosion::Update() {}

} // namespace KV
