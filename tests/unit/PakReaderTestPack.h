#pragma once

// Hand-made pack files for tests, written straight from the format (not by our pack builder,
// so that reader and builder are checked against the format and not only against each other).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace KV
{
namespace test
{

inline std::string U32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}

inline std::string PakRecord(uint32_t size, uint32_t offset, const std::string& nameField)
{
    std::string name = nameField;
    name.resize(32, '\0');
    return U32(size) + U32(offset) + name;
}

// A pack of the given (name, bytes) entries after a directory of exactly their records,
// every entry scrambled with `key` from its first byte when a key is given.
inline std::string MakePak(const std::vector<std::pair<std::string, std::string>>& entries,
                           const std::string& key = "")
{
    std::string directory, data;
    uint32_t offset = 7 + 40 * static_cast<uint32_t>(entries.size());
    for (const auto& e : entries)
    {
        std::string bytes = e.second;
        for (size_t i = 0; !key.empty() && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
        directory += PakRecord(static_cast<uint32_t>(bytes.size()), offset, e.first);
        data += bytes;
        offset += static_cast<uint32_t>(bytes.size());
    }
    return "KPK" + U32(static_cast<uint32_t>(directory.size())) + directory + data;
}

} // namespace test
} // namespace KV
