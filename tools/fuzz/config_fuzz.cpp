// libFuzzer target for the settings reader ("config.cfg" and "bindings.cfg" share it): any
// bytes as the file. Read, write (the text SaveConfig writes), read again: the same keys with
// the same values. Also asks every value as a number and a flag, as the game does.
#include "Classes/ConfigManager.h"
#include "MemoryFile.h"

#include <cstdint>
#include <string>

using KV::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static KV::fuzz::MemoryFile file("tilvan-config-fuzz");
    const char* target = "config_fuzz";
    file.Set(data, size);

    KV::ConfigManager config;
    config.mFilename = file.Path();
    Check(config.ReadConfig(), target, "an existing file reads");
    for (const auto& kv : config.mValues)
    {
        Check(!kv.first.empty() && !kv.second.empty(), target, "no key or value is empty");
        Check(kv.second.find('=') == std::string::npos, target, "no value holds '='");
        (void)config.GetInt(kv.first);
        (void)config.GetBool(kv.first);
        (void)KV::ToDouble(kv.second);
    }

    const std::string written = config.Text();
    file.Set(written);
    KV::ConfigManager reread;
    reread.mFilename = file.Path();
    Check(reread.ReadConfig(), target, "a written file reads");
    Check(reread.mValues == config.mValues, target, "keys and values survive a write and a re-read");
    Check(reread.Text() == written, target, "a re-read file writes the same text");
    return 0;
}
