/*
 * Holds the player's key bindings, progress and records in memory and moves them to and from
 * bindings.cfg, savegame.kvs and records.kvs. Init has to come first: it sets mCore, which
 * LoadBindings uses for its log without a check, and then loads bindings and records. Bindings are
 * kept twice, as numbers in mBindings, which GetBinding answers from, and as text in
 * mBindingsConfig, which is what gets saved. A change therefore has to reach both, as SetBinding
 * and ResetBindings see to.
 */
#include "Classes/GameCore.h"

#include "Classes/Core.h"
#include "Classes/RecordsFile.h"

#include <cassert>

namespace KV
{

GameCore::GameCore()
{
    // The object serves as its own save and record store, so both pointers stay valid exactly as
    // long as the model does.
    mSaveGame = this;
    mRecordStore = this;
}

GameCore::~GameCore() = default;

const std::map<std::string, int32_t>& GameCore::DefaultBindings()
{
    // The first ten are the original bindings; undo, hint, restart and pause came later and are
    // added to an older bindings file with their defaults on the next start.
    static const std::map<std::string, int32_t> defaults = {
        {"keyboard_left", 71},    {"keyboard_right", 72},      {"keyboard_swap", 57},
        {"keyboard_drop", 74},    {"gamepad_pri_left", 65571}, {"gamepad_pri_right", 65569},
        {"gamepad_alt_left", 4},  {"gamepad_alt_right", 8},    {"gamepad_swap", 65585},
        {"gamepad_drop", 4096},   {"keyboard_undo", 59},       {"gamepad_undo", 16384},
        {"keyboard_hint", 7},     {"gamepad_hint", 32768},     {"keyboard_restart", 17},
        {"gamepad_restart", 256}, {"keyboard_pause", 36},      {"gamepad_pause", 32}};
    return defaults;
}

void GameCore::Init(Core* ptrCore)
{
    assert(ptrCore != NULL && "Core pointer invalid!");
    mCore = ptrCore;
    mCore->mLog << "GameCore::Init() GameCore initialised." << std::endl;
    SaveManager::mLog = &ptrCore->mLog;
    mLevelLog = &ptrCore->mLog.Stream();
    mSaveData = std::make_unique<SaveData>();
    // mSaveData keeps ownership; replacing it later means setting mSaveTarget again.
    mSaveTarget = mSaveData.get();
    LoadBindings();
    RecordsFile::Load("records.kvs", mRecords, &ptrCore->mLog);
}

void GameCore::LoadBindings()
{
    mCore->mLog << "GameCore::LoadBindings() Loading keybindings" << std::endl;
    mBindingsConfig.Init(mCore);
    mBindingsConfig.mDirty = false;
    mBindingsConfig.mFilename = "bindings.cfg";
    const bool ok = mBindingsConfig.ReadConfig();
    mBindings.clear();
    for (const auto& def : DefaultBindings())
    {
        // A failed read counts every name as missing, so the whole default set is filled in. The
        // number is then taken from the store's text, which keeps both copies equal. Names in the
        // file without a default never enter mBindings.
        if (!ok || mBindingsConfig.GetValue(def.first).empty())
            mBindingsConfig.SetValue(def.first, ToText(def.second));
        mBindings.emplace(def.first, ToInt(mBindingsConfig.GetValue(def.first)));
    }
    // Writes only when a default had to be added; the store writes through a temporary file.
    mBindingsConfig.SaveConfig();
    mCore->mLog << "GameCore::LoadBindings() Keybindings loaded" << std::endl;
}

bool GameCore::SaveGame()
{
    mPath = "savegame.kvs";
    return Save();
}

std::string GameCore::SwapInBinding(std::map<std::string, int32_t>& bindings, const std::string& name,
                                    int32_t code)
{
    const auto target = bindings.find(name);
    if (target == bindings.end())
        return "";
    // In "keyboard_left" the underscore is at index 8, so the prefix is the nine characters
    // "keyboard_". Keys and gamepad buttons are compared separately and may share a number.
    const std::string device = name.substr(0, name.find('_') + 1);
    const int32_t old = target->second;
    std::string other;
    for (auto& b : bindings)
        if (b.first != name && b.second == code && b.first.compare(0, device.size(), device) == 0)
        {
            // With left on 71 and right on 72, putting 72 on left gives right 71 and returns
            // "keyboard_right".
            b.second = old;
            other = b.first;
        }
    target->second = code;
    return other;
}

std::string GameCore::SetBinding(const std::string& name, int32_t code)
{
    const std::string other = SwapInBinding(mBindings, name, code);
    // A swap changes two entries, so both go to the store before the single write; an empty name
    // means nothing was swapped.
    for (const std::string& key : {name, other})
        if (!key.empty())
            mBindingsConfig.SetValue(key, ToText(mBindings[key]));
    if (mCore)
        mCore->mLog << "GameCore::SetBinding() " << name << " = " << code
                    << (other.empty() ? std::string() : ", swapped with " + other) << std::endl;
    if (!mBindingsConfig.SaveConfig() && mCore)
        mCore->mLog << "GameCore::SetBinding() Unable to write bindings.cfg" << std::endl;
    return other;
}

void GameCore::ResetBindings()
{
    for (const auto& def : DefaultBindings())
    {
        mBindings[def.first] = def.second;
        mBindingsConfig.SetValue(def.first, ToText(def.second));
    }
    if (mCore)
        mCore->mLog << "GameCore::ResetBindings() Bindings back to their defaults" << std::endl;
    if (!mBindingsConfig.SaveConfig() && mCore)
        mCore->mLog << "GameCore::ResetBindings() Unable to write bindings.cfg" << std::endl;
}

bool GameCore::SaveRecords()
{
    return RecordsFile::Save("records.kvs", mRecords, mCore ? &mCore->mLog : nullptr);
}

int32_t GameCore::GetBinding(const std::string& name) const
{
    // Unlike operator[], find does not add an entry for an unknown name.
    auto it = mBindings.find(name);
    return it == mBindings.end() ? 0 : it->second;
}

} // namespace KV
