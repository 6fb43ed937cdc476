#pragma once

#include <SFML/Graphics/RenderWindow.hpp>

#include <memory>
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
    void RegisterParticleSystem(std::unique_ptr<ParticleSystem> system);
    // The same for a system of a known kind; returns it for the caller's use.
    template <typename T> T* RegisterParticleSystem(std::unique_ptr<T> system)
    {
        T* raw = system.get();
        RegisterParticleSystem(std::unique_ptr<ParticleSystem>(std::move(system)));
        return raw;
    }
    void Update();
    void Draw();
    bool HasSystems() const { return !mSystems.empty(); }

    sf::RenderWindow* mWindow;
    Core* mCore;
    // In registration order, the order they are updated and drawn in.
    std::vector<ParticleSystem*> mSystems;

private:
    std::vector<std::unique_ptr<ParticleSystem>> mOwned;
};

} // namespace KV
