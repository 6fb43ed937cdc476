#pragma once

#include "Classes/ConfigManager.h"
#include "Classes/SaveManager.h"
#include "GameClasses/GameModel.h"
#include "Interfaces/MessageCode.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace KV
{

class Core;

// The game model that lives as long as the program: the rules' model (levels, the current mode
// and level, the counters of the running level, the progress) with the save file it is written
// to and the player's bindings.
class GameCore : public GameModel, public SaveManager, public TSaveGame, public TRecordStore
{
public:
    GameCore();
    ~GameCore() override;

    void Init(Core* ptrCore);
    void LoadBindings();
    // The code bound to that name; 0 for a name that is not bound.
    int32_t GetBinding(const std::string& name) const;
    // The bindings file's keys with their defaults.
    static const std::map<std::string, int32_t>& DefaultBindings();
    // Puts `code` on binding `name`. A binding of the same device ("keyboard_" or "gamepad_")
    // that already held the code takes the old code of `name`: the two swap, so no action is
    // ever left without a key. Returns the name of that other binding, or "" when none.
    static std::string SwapInBinding(std::map<std::string, int32_t>& bindings, const std::string& name,
                                     int32_t code);
    // SwapInBinding on the player's bindings, written to "bindings.cfg" at once.
    std::string SetBinding(const std::string& name, int32_t code);
    // Every binding back to its default, written at once.
    void ResetBindings();
    // Writes the progress to "savegame.kvs" (what the rules call after a win or a tutorial).
    bool SaveGame() override;
    // Writes the personal records to "records.kvs" (what the rules call after a won stage).
    bool SaveRecords() override;

    bool mMouseInUse = false;
    Core* mCore = nullptr;
    ConfigManager mBindingsConfig;
    std::map<std::string, int32_t> mBindings;
};

} // namespace KV
