#include "Classes/ParticleManager.h"

#include "Classes/Core.h"
#include "Interfaces/ParticleSystem.h"

#include <cassert>

namespace KV
{

ParticleManager::ParticleManager(sf::RenderWindow* window, Core* ptrCore) : mWindow(window), mCore(ptrCore) {}

ParticleManager::~ParticleManager()
{
    for (ParticleSystem* system : mSystems)
        delete system;
    mSystems.clear();
}

void ParticleManager::RegisterParticleSystem(ParticleSystem* system)
{
    if (mCore)
        mCore->mLog << "ParticleManager::RegisterParticleSystem() Registering new system" << std::endl;
    assert(system != NULL && "ParticleManager::RegisterParticleSystem() ParticleSystem given is null");
    system->mCore = mCore;
    system->mWindow = mWindow;
    system->LoadContent();
    mSystems.push_back(system);
}

void ParticleManager::Update()
{
    for (ParticleSystem* system : mSystems)
    {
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
