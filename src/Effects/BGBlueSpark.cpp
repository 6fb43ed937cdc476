/*
 * Sets the ranges of one mote and drives its alpha by hand in Update, with mAlphaSpeed left at 0.
 * mFadeValue holds the alpha with its fraction, since the sprite's 8-bit alpha would lose steps
 * smaller than one.
 */
#include "Effects/BGBlueSpark.h"

#include "Interfaces/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace KV
{

BGBlueSpark::BGBlueSpark(ParticleSystem* owner) : TParticle(owner)
{
    mLifetimeMin = 3000;
    mLifetimeMax = 3000;
    mScaleMin = 0.6;
    mScaleMax = 1.0;
    mScaleSpeedMin = -0.09;
    mScaleSpeedMax = -0.08;
    mAlphaMin = 0.0;
    mAlphaMax = 0.0;
    mAlphaSpeed = 0.0;
    mRotationMin = -180.0;
    mRotationMax = 180.0;
    mRotationSpeedMin = -10.0;
    mRotationSpeedMax = 10.0;
    mSpeedMin = 0.0;
    mSpeedMax = 0.0;
    mDampingMin = 0.985;
    mDampingMax = 0.99;
    mDriftMin = sf::Vector2<double>(0.0, -1.0);
    mDriftMax = sf::Vector2<double>(0.0, 1.0);
    mAccelerationMin = sf::Vector2<double>(0.0, 0.2);
    mAccelerationMax = sf::Vector2<double>(0.0, 0.4);
    mBlendMode = sf::BlendAdd;
    mCustomUpdate = true;
    mDieWhenInvisible = false;
}

void BGBlueSpark::Update()
{
    sf::Color colour = mSprite->getColor();
    if (mPhase == 0)
    {
        // The step shrinks as the alpha nears 90: it is 90/95, about 0.95, at alpha 0, and from
        // alpha 67 on the floor of 0.25 applies, so that 90 is reached.
        mFadeValue += std::max((90.f - colour.a) / 95.f, 0.25f);
        if (mFadeValue >= 90.f)
        {
            mFadeValue = 90.f;
            mPhase = 1;
        }
        colour.a = static_cast<sf::Uint8>(mFadeValue);
        mSprite->setColor(colour);
    }
    // Not an else: the call that reaches 90 also takes the first step down, 90 - 90/50 = 88.2,
    // shown as alpha 88.
    if (mPhase == 1)
    {
        // The fall follows the integer alpha: below 1 it stops, and the lifetime ends the mote.
        mFadeValue = std::max(mFadeValue - colour.a / 50.f, 0.f);
        if (mFadeValue == 0.f)
        {
            mPhase = 2;
            mLifetime = 0;
        }
        colour.a = static_cast<sf::Uint8>(mFadeValue);
        mSprite->setColor(colour);
    }
}

} // namespace KV
