// Kills a process that keeps rewriting the save game, config.cfg and bindings.cfg with the
// game's own writers, at random moments, many times over, and checks after every kill that
// each file holds one whole version: never a mix, a cut or an empty file.
//
//   tilvan_kill_writes [KILLS] [SECONDS] [SEED]      (defaults: 250, 120, time)
//
// Runs in the working directory (where the files are written). Exit 0 when every check held
// and at least 200 kills happened within the time bound; the summary line says how many kills
// caught a write half-way (its temporary file present). The temporary files of the last kill
// stay behind on purpose: the game's next start-up has to clear them.
#include "Classes/ConfigManager.h"
#include "Classes/SaveManager.h"
#include "Platform/AtomicFile.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>

using namespace KV;

namespace
{

const char* const kFiles[] = {"savegame.kvs", "config.cfg", "bindings.cfg"};

// Version `v` of each file. The lengths change with the version, so a cut or a mix of two
// versions never equals a whole one.
SaveData SaveVersion(uint32_t v)
{
    SaveData data;
    data.progress = std::make_unique<Progress>();
    data.progress->unlockedArcade = static_cast<uint16_t>(v & 0xFFFF);
    data.progress->unlockedPuzzle = static_cast<uint16_t>(v >> 16);
    data.progress->tutorialArcadeShown = static_cast<uint8_t>(v & 1);
    data.name = std::string(v % 120, static_cast<char>('a' + v % 26));
    return data;
}

void FillConfig(ConfigManager& config, uint32_t v, bool bindings)
{
    config.mValues.clear();
    config.SetValue("version", ToText(static_cast<int32_t>(v)));
    const int lines = 10 + static_cast<int>(v % 50);
    for (int i = 0; i < lines; ++i)
        config.SetValue((bindings ? "keyboard_key" : "setting") + ToText(i),
                        std::string(1 + (v + i) % 40, static_cast<char>('A' + (v + i) % 26)));
}

std::string ConfigText(uint32_t v, bool bindings)
{
    ConfigManager config;
    FillConfig(config, v, bindings);
    return config.Text();
}

bool WriteVersion(uint32_t v)
{
    SaveData data = SaveVersion(v);
    SaveManager save;
    save.mPath = kFiles[0];
    save.mSaveTarget = &data;
    ConfigManager config, bindings;
    config.mFilename = kFiles[1];
    bindings.mFilename = kFiles[2];
    FillConfig(config, v, false);
    FillConfig(bindings, v, true);
    return save.Save() && config.SaveConfig() && bindings.SaveConfig();
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Which whole version the file holds, or -1.
long VersionOf(int file, const std::string& bytes)
{
    if (file == 0)
    {
        SaveData data;
        if (!SaveManager::Decode(bytes, data))
            return -1;
        const uint32_t v =
            data.progress->unlockedArcade | static_cast<uint32_t>(data.progress->unlockedPuzzle) << 16;
        return SaveManager::Encode(SaveVersion(v)) == bytes ? static_cast<long>(v) : -1;
    }
    const std::string key = "version=";
    const std::size_t at = bytes.find(key);
    if (at == std::string::npos)
        return -1;
    const uint32_t v = static_cast<uint32_t>(std::strtoul(bytes.c_str() + at + key.size(), nullptr, 10));
    return ConfigText(v, file == 2) == bytes ? static_cast<long>(v) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 250;
    const double limitSeconds = argc > 2 ? std::atof(argv[2]) : 120.0;
    const unsigned seed = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10))
                                   : static_cast<unsigned>(std::time(nullptr));
    std::mt19937 random(seed);

    // How long one round of the three writes takes here, so that the kills spread over whole
    // rounds whatever the disk's sync costs.
    const auto t0 = std::chrono::steady_clock::now();
    for (uint32_t v = 0; v < 20; ++v)
        if (!WriteVersion(v))
        {
            std::fprintf(stderr, "kill_writes: cannot write the files here\n");
            return 1;
        }
    const double roundMicros =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / 20.0;
    // Up to three rounds after the start; a fifth of the kills land before the first write.
    std::uniform_real_distribution<double> delay(0.0, 3.0 * roundMicros + 300.0);

    const auto start = std::chrono::steady_clock::now();
    uint32_t nextVersion = 20;
    int kills = 0, halfWay = 0, failures = 0;
    std::set<long> seen[3];
    while (kills < wanted &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limitSeconds)
    {
        const uint32_t first = nextVersion;
        nextVersion += 100000; // every child writes versions of its own
        const pid_t child = fork();
        if (child < 0)
        {
            std::perror("kill_writes: fork");
            return 1;
        }
        if (child == 0)
        {
            for (uint32_t v = first;; ++v)
                if (!WriteVersion(v))
                    _exit(3);
        }
        std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status))
        {
            std::fprintf(stderr, "kill_writes: the writer ended by itself (status %d)\n", status);
            return 1;
        }
        ++kills;
        bool temporary = false;
        for (int f = 0; f < 3; ++f)
        {
            temporary = temporary || access(TemporaryNameFor(kFiles[f]).c_str(), F_OK) == 0;
            const std::string bytes = Read(kFiles[f]);
            const long version = VersionOf(f, bytes);
            if (version < 0)
            {
                ++failures;
                std::fprintf(stderr, "kill_writes: kill %d left %s damaged (%zu bytes)\n", kills, kFiles[f],
                             bytes.size());
            }
            seen[f].insert(version);
        }
        halfWay += temporary ? 1 : 0;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("kill_writes: %d kills in %.1f s (seed %u, one round of writes %.0f us), %d caught a write "
                "half-way, %zu/%zu/%zu distinct versions seen, %d damaged files\n",
                kills, took, seed, roundMicros, halfWay, seen[0].size(), seen[1].size(), seen[2].size(),
                failures);
    if (failures > 0)
        return 1;
    if (kills < 200)
    {
        std::fprintf(stderr, "kill_writes: only %d kills within %.0f s\n", kills, limitSeconds);
        return 1;
    }
    return 0;
}
