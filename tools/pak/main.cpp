// tilvan_pak: builds, lists and extracts the game's ".kpk" pack files.
//
//   tilvan_pak create OUT [--key KEY | --shader-key] [--dir-length D] [--from-dir DIR] [ENTRY...]
//       ENTRY is PATH (entry named after the file) or NAME=PATH. --from-dir adds every regular
//       file of DIR in name order. With a key every entry is scrambled, the key index starting
//       at each entry's first byte; --shader-key uses the key the game was built with.
//       --dir-length writes D into the header instead of 40 x entries (it must still cover
//       exactly the records written); this lets us build packs whose D is not a multiple of 40.
//   tilvan_pak list PACK
//       One line per directory record in file order: size, offset, name; records whose name an
//       earlier record already has are marked, because the game reads only the first of them.
//   tilvan_pak extract PACK NAME [--key KEY | --shader-key]
//       Writes the entry's bytes to standard output, read through the game's own reader.
#include "Assets/PakReader.h"
#include "Assets/ShaderPakKey.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace
{

struct InputEntry
{
    std::string name;
    std::string path;
};

int Usage()
{
    std::cerr << "usage: tilvan_pak create OUT [--key KEY | --shader-key] [--dir-length D] [--from-dir DIR] "
                 "[PATH | NAME=PATH]...\n"
                 "       tilvan_pak list PACK\n"
                 "       tilvan_pak extract PACK NAME [--key KEY | --shader-key]\n";
    return 2;
}

bool ReadWholeFile(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ListDirectory(const std::string& dir, std::vector<InputEntry>* entries)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return false;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
    {
        const std::string name = e->d_name;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    closedir(d);
    // Name order keeps the pack byte-identical from one build to the next.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        entries->push_back({name, dir + "/" + name});
    return true;
}

int Create(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string out = argv[2];
    std::string key;
    long long dirLength = -1;
    std::vector<InputEntry> entries;
    for (int i = 3; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--key" && i + 1 < argc)
            key = argv[++i];
        else if (arg == "--shader-key")
            key = KV::kShaderPakKey;
        else if (arg == "--dir-length" && i + 1 < argc)
            dirLength = std::atoll(argv[++i]);
        else if (arg == "--from-dir" && i + 1 < argc)
        {
            if (!ListDirectory(argv[++i], &entries))
            {
                std::cerr << "tilvan_pak: cannot list folder " << argv[i] << "\n";
                return 1;
            }
        }
        else if (arg.compare(0, 2, "--") == 0)
            return Usage();
        else
        {
            const size_t eq = arg.find('=');
            if (eq == std::string::npos)
                entries.push_back({BaseName(arg), arg});
            else
                entries.push_back({arg.substr(0, eq), arg.substr(eq + 1)});
        }
    }

    for (const InputEntry& e : entries)
        if (e.name.empty() || e.name.size() > 31 || e.name.find('\0') != std::string::npos)
        {
            std::cerr << "tilvan_pak: entry name must be 1 to 31 bytes: '" << e.name << "'\n";
            return 1;
        }

    const uint64_t records = entries.size();
    const uint64_t length = dirLength < 0 ? records * 40 : static_cast<uint64_t>(dirLength);
    if ((length + 39) / 40 != records || length > 0xFFFFFFFFull)
    {
        std::cerr << "tilvan_pak: directory length " << length << " does not cover exactly " << records
                  << " records\n";
        return 1;
    }

    std::vector<std::string> contents(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (!ReadWholeFile(entries[i].path, &contents[i]))
        {
            std::cerr << "tilvan_pak: cannot read " << entries[i].path << "\n";
            return 1;
        }

    std::string header("KPK");
    PutU32(header, static_cast<uint32_t>(length));
    std::string directory;
    std::string data;
    uint64_t offset = 7 + records * 40;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        std::string bytes = contents[i];
        if (!key.empty())
            for (size_t b = 0; b < bytes.size(); ++b)
                bytes[b] = static_cast<char>(bytes[b] ^ key[b % key.size()]);
        if (offset + bytes.size() > 0xFFFFFFFFull)
        {
            std::cerr << "tilvan_pak: pack would exceed 4 GiB\n";
            return 1;
        }
        PutU32(directory, static_cast<uint32_t>(bytes.size()));
        PutU32(directory, static_cast<uint32_t>(offset));
        char name[32] = {0};
        std::memcpy(name, entries[i].name.data(), entries[i].name.size());
        directory.append(name, sizeof(name));
        data += bytes;
        offset += bytes.size();
    }

    // Written beside the target and renamed into place, so an interrupted build never leaves
    // a half-written pack that looks up to date.
    const std::string temp = out + ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file << header << directory << data;
        file.flush();
        if (!file)
        {
            std::cerr << "tilvan_pak: cannot write " << temp << "\n";
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), out.c_str()) != 0)
    {
        std::cerr << "tilvan_pak: cannot move " << temp << " to " << out << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}

int List(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    KV::PakReader reader;
    if (!reader.Open(argv[2]))
    {
        std::cerr << "tilvan_pak: " << argv[2] << " is not a readable pack\n";
        return 1;
    }
    std::set<std::string> seen;
    for (const KV::PakEntry& e : reader.mRecords)
    {
        std::cout << e.mSize << "\t" << e.mOffset << "\t" << e.mName;
        if (!seen.insert(e.mName).second)
            std::cout << "\t(shadowed by an earlier record)";
        std::cout << "\n";
    }
    return 0;
}

int Extract(int argc, char** argv)
{
    if (argc < 4)
        return Usage();
    std::string key;
    for (int i = 4; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--key" && i + 1 < argc)
            key = argv[++i];
        else if (arg == "--shader-key")
            key = KV::kShaderPakKey;
        else
            return Usage();
    }
    KV::PakReader reader;
    if (!reader.Open(argv[2]))
        return 1;
    reader.SetKey(key);
    // The reader prints its own messages to standard output, which here carries the data.
    std::streambuf* data = std::cout.rdbuf(std::cerr.rdbuf());
    const bool found = reader.OpenEntry(argv[3]);
    std::cout.rdbuf(data);
    if (!found)
        return 1;
    // One request for the whole entry, as the game's shader loader makes it.
    std::vector<char> bytes(static_cast<size_t>(reader.getSize()));
    const sf::Int64 got = bytes.empty() ? 0 : reader.read(bytes.data(), reader.getSize());
    std::cout.write(bytes.data(), got);
    return got == reader.getSize() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    if (command == "create")
        return Create(argc, argv);
    if (command == "list")
        return List(argc, argv);
    if (command == "extract")
        return Extract(argc, argv);
    return Usage();
}
