#pragma once

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <memory>

namespace KV
{

class ParticleSystem;

// One particle: a sprite, the ranges its motion is drawn from, the values drawn, and its
// lifetime. A particle kind sets the ranges and flags in its constructor; the owning system's
// InitParticle draws the per-particle values. Motion advances by the fixed step; lifetime and
// the kinds' own timers run on the owning system's real-time clock in whole milliseconds.
class TParticle
{
public:
    explicit TParticle(ParticleSystem* owner);
    virtual void Update() = 0;
    virtual ~TParticle();
    TParticle(const TParticle&) = delete;
    TParticle& operator=(const TParticle&) = delete;

    // A sprite on `texture`, its origin in the texture's middle.
    void InitSprite(const sf::Texture& texture);
    // Milliseconds since InitParticle, as the owner's clock shows them.
    int32_t AgeMs() const;

    bool mCustomUpdate = false;
    bool mDieWhenInvisible = true;
    int32_t mLifetimeMin = 1000;
    int32_t mLifetimeMax = 2000;
    double mRotationMin = 0.0;
    double mRotationMax = 360.0;
    double mRotationSpeedMin = -90.0;
    double mRotationSpeedMax = 90.0;
    double mScaleMin = 1.0;
    double mScaleMax = 1.0;
    double mScaleSpeedMin = 0.0;
    double mScaleSpeedMax = 0.0;
    double mAlphaMin = 1.0;
    double mAlphaMax = 1.0;
    double mAlphaSpeed = 0.0;
    double mSpeedMin = 10.0;
    double mSpeedMax = 20.0;
    double mDampingMin = 1.0;
    double mDampingMax = 1.0;
    sf::Vector2<double> mDriftMin;
    sf::Vector2<double> mDriftMax;
    sf::Vector2<double> mAccelerationMin;
    sf::Vector2<double> mAccelerationMax;

    sf::Vector2<double> mVelocity;
    sf::Vector2<double> mAcceleration;
    sf::Vector2<double> mDrift;
    double mDamping = 1.0;
    double mScaleSpeed = 0.0;
    double mRotationSpeed = 0.0;
    int32_t mLifetime = 0;
    std::unique_ptr<sf::Sprite> mSprite;
    sf::BlendMode mBlendMode = sf::BlendAlpha;
    // When the age clock was last restarted, on the owner's clock.
    sf::Time mBirth;
    ParticleSystem* mOwner;
};

} // namespace KV
