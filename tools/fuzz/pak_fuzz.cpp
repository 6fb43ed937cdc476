// libFuzzer target for the pack reader: any bytes as a pack file. Opens it, then opens and
// reads every listed entry (plain and scrambled, in one request and in small pieces, with
// seeks), checking the reader's promises: reads never exceed the entry, positions stay inside
// it, and nothing is sized beyond the file.
#include "Assets/PakReader.h"
#include "MemoryFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace
{

// The reader takes a path; a file in memory keeps each run cheap and leaves nothing behind.
KV::fuzz::MemoryFile& PackFile()
{
    static KV::fuzz::MemoryFile file("tilvan-pak-fuzz");
    return file;
}

const std::string& PackPath()
{
    return PackFile().Path();
}

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "pak_fuzz: broken promise: %s\n", what);
        std::abort();
    }
}

void Exercise(KV::PakReader& reader, sf::Int64 fileSize)
{
    for (const auto& entry : reader.mDirectory)
    {
        if (!reader.OpenEntry(entry.first))
            continue;
        const sf::Int64 size = reader.getSize();
        Check(size >= 0 && size <= fileSize, "entry size within the file");
        Check(reader.tell() == 0, "tell() is 0 after OpenEntry");

        // One request for the whole entry plus more, as a greedy decoder would ask.
        std::vector<char> buffer(static_cast<size_t>(size) + 64);
        const sf::Int64 got = reader.read(buffer.data(), static_cast<sf::Int64>(buffer.size()));
        Check(got >= 0 && got <= size, "a read stays inside the entry");
        Check(reader.tell() == got, "tell() follows the read");

        // Again in small pieces after a seek back to the start.
        Check(reader.seek(0) == 0, "seek(0) returns to the start");
        sf::Int64 total = 0;
        for (int i = 0; i < 64; ++i)
        {
            const sf::Int64 n = reader.read(buffer.data(), 7);
            Check(n >= 0 && n <= 7, "a small read is at most its request");
            if (n == 0)
                break;
            total += n;
        }
        Check(total <= size, "pieces stay inside the entry");
        Check(reader.seek(size + 100) <= size, "seeking past the end stays at the end");
        char byte;
        Check(reader.read(&byte, 1) == 0, "nothing to read at the end");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader reports damaged packs on standard output; thousands of runs need no echo.
    std::cout.setstate(std::ios::failbit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PackFile().Set(data, size);
    KV::PakReader plain;
    if (plain.Open(PackPath()))
        Exercise(plain, static_cast<sf::Int64>(size));
    else
        Check(plain.mDirectory.empty() || size >= 7, "a failed open keeps no usable directory");

    KV::PakReader scrambled;
    if (scrambled.Open(PackPath()))
    {
        scrambled.SetKey("fuzzKey0123456789abc");
        Exercise(scrambled, static_cast<sf::Int64>(size));
    }
    char byte;
    scrambled.Close();
    Check(scrambled.read(&byte, 1) == 0, "a closed reader reads nothing");
    return 0;
}
