#pragma once

#include "Interfaces/ParticleSystem.h"

#include <SFML/Graphics/Texture.hpp>

#include <memory>
#include <vector>

namespace KV
{
namespace test
{

// Empty textures, enough for particles to tell which texture they got. They live for the
// whole test program: the library keeps its graphics context only while some texture exists,
// and making a context anew for every test costs a display connection and a third of a second.
inline const std::vector<std::unique_ptr<sf::Texture>>& SharedTextures()
{
    static std::vector<std::unique_ptr<sf::Texture>> pool;
    if (pool.empty())
        for (int i = 0; i < 16; ++i)
            pool.push_back(std::make_unique<sf::Texture>());
    return pool;
}

// Hands a system its textures and a clock that only moves when the test says so.
struct ParticleRig
{
    std::vector<const sf::Texture*> textures;
    sf::Int64 nowUs = 0;
    long steps = 0;

    void Attach(ParticleSystem& system, size_t textureCount)
    {
        textures.clear();
        system.mTextures.clear();
        for (size_t i = 0; i < textureCount; ++i)
        {
            textures.push_back(SharedTextures().at(i).get());
            system.mTextures.push_back(textures.back());
        }
        system.mTimeSource = [this] { return sf::microseconds(nowUs); };
        system.mEmissionStart = sf::microseconds(nowUs);
    }
    void AdvanceMs(double ms) { nowUs += static_cast<sf::Int64>(ms * 1000.0); }
    // Index of the texture a particle is drawn with, or -1.
    int TextureOf(const TParticle& p) const
    {
        for (size_t i = 0; i < textures.size(); ++i)
            if (p.mSprite->getTexture() == textures[i])
                return static_cast<int>(i);
        return -1;
    }
    // One fixed step: the particles move, the clock moves by 1/120 s (kept exact over many).
    void Step(ParticleSystem& system)
    {
        const sf::Int64 before = steps * 1000000 / 120;
        ++steps;
        nowUs += steps * 1000000 / 120 - before;
        system.UpdateParticles();
    }
};

} // namespace test
} // namespace KV
