// What a save costs the player: SaveManager::Save (the 20-byte-and-name save game) and
// ConfigManager::SaveConfig (config.cfg's eight keys) with their file sync and folder sync,
// next to the same bytes written and renamed without any sync (how the game saved before), so
// the price of surviving a power cut is visible. Runs in a fresh folder under the current one
// (a real disk, not /tmp, which may be a memory file system where a sync costs nothing).
#include "Classes/ConfigManager.h"
#include "Classes/SaveManager.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>

#include <cstdio>
#include <fstream>

using namespace KV;

namespace
{

struct Folder
{
    boost::filesystem::path path = boost::filesystem::current_path() / "save-bench.work";
    Folder() { boost::filesystem::create_directories(path); }
    ~Folder() { boost::filesystem::remove_all(path); }
    std::string File(const char* name) const { return (path / name).string(); }
};

void BM_SaveGame(benchmark::State& state)
{
    Folder folder;
    SaveData data;
    SaveManager save;
    save.mPath = folder.File("savegame.kvs");
    save.mSaveTarget = &data;
    save.ResetProgress();
    data.name = "savegame";
    for (auto _ : state)
    {
        ++data.progress->unlockedArcade;
        if (!save.Save())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveConfig(benchmark::State& state)
{
    Folder folder;
    ConfigManager config;
    config.mFilename = folder.File("config.cfg");
    const char* keys[] = {"fullscreen",  "musicenabled", "musicvolume", "screenheight",
                          "screenwidth", "soundenabled", "soundvolume", "vibration"};
    for (const char* key : keys)
        config.SetInt(key, 1);
    int volume = 0;
    for (auto _ : state)
    {
        config.SetInt("soundvolume", ++volume % 101);
        if (!config.SaveConfig())
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMillisecond)->UseRealTime();

// The old way: the same save game's bytes written and renamed, never synced.
void BM_SaveGameWithoutSync(benchmark::State& state)
{
    Folder folder;
    SaveData data;
    data.progress = std::make_unique<Progress>();
    data.name = "savegame";
    const std::string path = folder.File("savegame.kvs");
    const std::string temp = path + ".tmp";
    for (auto _ : state)
    {
        ++data.progress->unlockedArcade;
        const std::string bytes = SaveManager::Encode(data);
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            out.flush();
        }
        if (std::rename(temp.c_str(), path.c_str()) != 0)
            state.SkipWithError("rename failed");
    }
}
BENCHMARK(BM_SaveGameWithoutSync)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
