/*
 * Sets the starting ranges and flags of one row-clear beam and leaves Update empty, so nothing in
 * this class changes the beam after construction.
 */
#include "Effects/RowCExplosion.h"

#include "Interfaces/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

RowCExplosion::RowCExplosion(ParticleSystem* owner) : TParticle(owner)
{
    // Equal ends leave a range no spread, as here and for the speeds, damping, drift and
    // acceleration below.
    mLifetimeMin = 4000;
    mLifetimeMax = 4000;
    mScaleMin = 1.1;
    mScaleMax = 1.4;
    mScaleSpeedMin = -0.25;
    mScaleSpeedMax = -0.6;
    mAlphaMin = 0.9;
    mAlphaMax = 1.0;
    mAlphaSpeed = -0.92;
    mRotationMin = -3.0;
    mRotationMax = 3.0;
    mRotationSpeedMin = 0.0;
    mRotationSpeedMax = 0.0;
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
    // Reads the owner's clock, so the owner must not be null.
    mCreated = owner->Now();
}

void RowCExplosion::Update() {}

} // namespace KV
