#pragma once

#include "Classes/ConfigManager.h"
#include "Classes/SaveManager.h"
#include "GameClasses/LevelManager.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace KV
{

class Core;

// Message codes the game model posts to the core's queue.
enum GameMessage : int32_t
{
    GameWon = 3,
    GameLost = 4,
    SoundDrop = 14,
    SoundHit = 15,
    SoundExplosion = 16,
    SoundRowClear = 17,
    SoundBomb = 18
};

// The game model that lives as long as the program: levels and the current mode and level,
// the save game, the counters of the running level and the player's bindings.
class GameCore : public LevelManager, public SaveManager
{
public:
    GameCore();
    virtual ~GameCore();

    void Init(Core* ptrCore);
    void LoadBindings();
    // The code bound to that name; 0 for a name that is not bound.
    int32_t GetBinding(const std::string& name) const;
    // The bindings file's keys with their defaults.
    static const std::map<std::string, int32_t>& DefaultBindings();

    int32_t mMovesLeft = 0;
    int32_t mTimeLeft = 0;
    int32_t mDestroyLeft = 0;
    int32_t mShownScore = 0;
    int32_t mScore = 0;
    int32_t mChain = 0;
    std::unique_ptr<SaveData> mSaveData;
    bool mMouseInUse = false;
    Core* mCore = nullptr;
    ConfigManager mBindingsConfig;
    std::map<std::string, int32_t> mBindings;
};

} // namespace KV
