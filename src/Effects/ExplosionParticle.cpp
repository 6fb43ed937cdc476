/*
 * Sets the ranges for one fragment of a blast and delays its fall: the constructor stamps the
 * owner's clock, and Update compares that stamp with the same clock before it adds downward
 * acceleration.
 */
#include "Effects/ExplosionParticle.h"

#include "Interfaces/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

ExplosionParticle::ExplosionParticle(ParticleSystem* owner) : TParticle(owner)
{
    mLifetimeMin = 1300;
    mLifetimeMax = 1600;
    mScaleMin = 1.15;
    mScaleMax = 1.3;
    mScaleSpeedMin = -0.9;
    mScaleSpeedMax = -1.1;
    mAlphaMin = 0.7;
    mAlphaMax = 1.0;
    mAlphaSpeed = 0.0;
    mRotationMin = 0.0;
    mRotationMax = 360.0;
    mRotationSpeedMin = -190.0;
    mRotationSpeedMax = 190.0;
    mSpeedMin = 250.0;
    mSpeedMax = 320.0;
    mDampingMin = 0.975;
    mDampingMax = 0.99;
    mDriftMin = sf::Vector2<double>(0.0, 0.0);
    mDriftMax = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMin = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMax = sf::Vector2<double>(0.0, 0.2);
    mBlendMode = sf::BlendAlpha;
    mCustomUpdate = true;
    mDieWhenInvisible = true;
    mCreated = owner->Now();
}

void ExplosionParticle::Update()
{
    // Up to and including 100 ms nothing changes; past that, the pull is added and mCustomUpdate
    // cleared in the same step.
    if ((mOwner->Now() - mCreated).asMilliseconds() > 100)
    {
        mAcceleration.y += mOwner->U(3.0, 8.0);
        mCustomUpdate = false;
    }
}

} // namespace KV
