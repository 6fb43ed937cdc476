#pragma once

#include <SFML/System/InputStream.hpp>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace KV
{

// One directory record of a pack file held in memory.
struct PakEntry
{
    std::string mName;
    uint32_t mSize = 0;
    uint32_t mOffset = 0;
};

// Reads one ".kpk" pack file: "KPK", the directory length D (little-endian 32 bits), ceil(D / 40)
// records of 40 bytes (size, offset, 32-byte zero-terminated name), then the entry data.
// After OpenEntry the reader is an sf::InputStream over that one entry, so SFML's texture and
// shader loaders read straight from the pack. Packs opened with a key are scrambled: each byte
// is XORed with the key character at its index, the index restarting at every read request.
//
// Errors go to standard output with the "PakFile ..." texts. A pack that is damaged in any way
// (short file, wrong magic, directory past the end of the file, entries pointing outside the
// file) never makes the reader crash, allocate more than the file holds, or hand out bytes
// beyond the current entry.
class PakReader : public sf::InputStream
{
public:
    PakReader();
    ~PakReader() override;
    PakReader(const PakReader&) = delete;
    PakReader& operator=(const PakReader&) = delete;

    bool Open(const std::string& path);
    void SetKey(const std::string& key);
    bool OpenEntry(const std::string& name);
    // The pack is open and lists this entry (nothing is read or reported).
    bool Has(const std::string& name) const;
    void Close();

    sf::Int64 read(void* data, sf::Int64 size) override;
    sf::Int64 seek(sf::Int64 position) override;
    sf::Int64 tell() override;
    sf::Int64 getSize() override;

    std::string mKey;
    std::ifstream mFile;
    std::string mPath;
    std::map<std::string, PakEntry> mDirectory;
    sf::Int64 mCurrentSize;

    // Where the current entry starts in the file, and the read position inside the file.
    sf::Int64 mCurrentOffset;
    sf::Int64 mPosition;
    // Length of the pack file, measured at Open: nothing is read or sized beyond it.
    sf::Int64 mFileSize;
    // Directory records in file order (the map keeps only the first of equal names): for listing.
    std::vector<PakEntry> mRecords;

private:
    // The file is open and was not left broken by a damaged directory.
    bool Usable() const;
    bool mBroken;
};

} // namespace KV
