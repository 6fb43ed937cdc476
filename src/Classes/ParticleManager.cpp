/*
 * Keeps the particle systems in registration order, prepares each on registration and then updates
 * and draws them through raw pointers, while a second list owns them.
 */
#include "Classes/ParticleManager.h"

#include "Classes/Core.h"
#include "Interfaces/ParticleSystem.h"

#include <cassert>

namespace KV
{

ParticleManager::ParticleManager(sf::RenderWindow* window, Core* ptrCore) : mWindow(window), mCore(ptrCore) {}

ParticleManager::~ParticleManager()
{
    mSystems.clear();
    mOwned.clear();
}

void ParticleManager::RegisterParticleSystem(std::unique_ptr<ParticleSystem> owned)
{
    ParticleSystem* system = owned.get();
    if (mCore)
        mCore->mLog << "ParticleManager::RegisterParticleSystem() Registering new system" << std::endl;
    assert(system != NULL && "ParticleManager::RegisterParticleSystem() ParticleSystem given is null");
    // The core and window are set before LoadContent, so the system can already use them there.
    system->mCore = mCore;
    system->mWindow = mWindow;
    system->LoadContent();
    mSystems.push_back(system);
    mOwned.push_back(std::move(owned));
}

void ParticleManager::Update()
{
    for (ParticleSystem* system : mSystems)
    {
        // Existing particles advance before new ones are emitted, so a fresh particle is first
        // moved in the next step.
        if (!system->mParticles.empty())
            system->UpdateParticles();
        if (system->mEmissionRate != 0)
            system->Emit();
    }
}

void ParticleManager::Draw()
{
    for (ParticleSystem* system : mSystems)
        if (system->mDrawnByGameplay)
            system->Draw();
}

} // namespace KV
