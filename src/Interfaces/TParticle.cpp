/*
 * Centres a particle's sprite on its texture and derives its age from the owner's clock, so the
 * owner must be alive whenever the age is asked.
 */
#include "Interfaces/TParticle.h"

#include "Interfaces/ParticleSystem.h"

namespace KV
{

TParticle::TParticle(ParticleSystem* owner) : mOwner(owner) {}

TParticle::~TParticle() = default;

void TParticle::InitSprite(const sf::Texture& texture)
{
    mSprite = std::make_unique<sf::Sprite>(texture);
    const sf::Vector2u size = texture.getSize();
    mSprite->setOrigin(size.x / 2.f, size.y / 2.f);
}

int32_t TParticle::AgeMs() const
{
    return (mOwner->Now() - mBirth).asMilliseconds();
}

} // namespace KV
