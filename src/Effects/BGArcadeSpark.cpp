/*
 * Sets the motion ranges of one spark and, in Update, slows its drift call by call until it
 * settles at a steady rise.
 */
#include "Effects/BGArcadeSpark.h"

#include "Interfaces/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

BGArcadeSpark::BGArcadeSpark(ParticleSystem* owner) : TParticle(owner)
{
    mLifetimeMin = 3000;
    mLifetimeMax = 3000;
    mScaleMin = 0.8;
    mScaleMax = 1.4;
    mScaleSpeedMin = -0.09;
    mScaleSpeedMax = -0.08;
    mAlphaMin = 0.9;
    mAlphaMax = 0.95;
    mAlphaSpeed = -1e-05;
    mRotationMin = -180.0;
    mRotationMax = 180.0;
    mRotationSpeedMin = 0.0;
    mRotationSpeedMax = 0.0;
    mSpeedMin = 0.0;
    mSpeedMax = 0.0;
    mDampingMin = 0.985;
    mDampingMax = 0.99;
    mDriftMin = sf::Vector2<double>(-150.0, -450.0);
    mDriftMax = sf::Vector2<double>(150.0, -300.0);
    mAccelerationMin = sf::Vector2<double>(0.0, 0.0);
    mAccelerationMax = sf::Vector2<double>(0.0, 0.0);
    mBlendMode = sf::BlendAdd;
    mCustomUpdate = true;
    mDieWhenInvisible = true;
}

void BGArcadeSpark::Update()
{
    // Each call takes a fixed share, so the sideways drift only approaches 0: from 150 it needs
    // about 531 calls to fall below 0.02.
    mDrift.x -= mDrift.x / 60.0;
    if (mDrift.y < -30.0)
        mDrift.y -= mDrift.y / 120.0;
    // The last slowing step can pass 30, as from -30.1 to about -29.85, so the drift is set to
    // exactly -30 here.
    if (std::fabs(mDrift.x) < 0.02 && std::fabs(mDrift.y) <= 30.0)
    {
        mCustomUpdate = false;
        mDrift = sf::Vector2<double>(0.0, -30.0);
    }
}

} // namespace KV
