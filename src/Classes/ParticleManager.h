#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include <vector>

namespace KV
{

class Core;
class ParticleSystem;

// The registry of every particle system. Owns the systems registered with it, advances each
// once per fixed step for the rest of the run and draws the ones the gameplay screen shows.
class ParticleManager
{
public:
    ParticleManager(sf::RenderWindow* window, Core* ptrCore);
    virtual ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // Takes ownership, hands the system the core and the window and loads its textures.
    void RegisterParticleSystem(ParticleSystem* system);
    void Update();
    void Draw();
    bool HasSystems() const { return !mSystems.empty(); }

    sf::RenderWindow* mWindow;
    Core* mCore;
    std::vector<ParticleSystem*> mSystems;
};

} // namespace KV
