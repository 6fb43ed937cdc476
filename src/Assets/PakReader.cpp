#include "Assets/PakReader.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace KV
{

namespace
{
constexpr sf::Int64 kHeaderSize = 7; // "KPK" + directory length
constexpr sf::Int64 kRecordSize = 40;
constexpr size_t kNameField = 32;

uint32_t ReadU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
} // namespace

PakReader::PakReader() : mCurrentSize(0), mCurrentOffset(0), mPosition(0), mFileSize(0), mBroken(false) {}

PakReader::~PakReader()
{
    Close();
}

void PakReader::Close()
{
    if (mFile.is_open())
        mFile.close();
    mFile.clear();
    mDirectory.clear();
    mRecords.clear();
    mCurrentSize = 0;
    mCurrentOffset = 0;
    mPosition = 0;
    mFileSize = 0;
    mBroken = false;
}

bool PakReader::Usable() const
{
    return mFile.is_open() && !mBroken;
}

bool PakReader::Open(const std::string& path)
{
    Close();
    mPath = path;
    if (path.empty())
        return false;

    mFile.open(path, std::ios::in | std::ios::binary);
    if (!mFile.is_open())
    {
        std::cout << "PakFile Error: Opening PakFile failed!" << std::endl;
        return false;
    }
    mFile.seekg(0, std::ios::end);
    mFileSize = std::max<sf::Int64>(0, static_cast<sf::Int64>(mFile.tellg()));
    mFile.seekg(0, std::ios::beg);

    char magic[3] = {0, 0, 0};
    mFile.read(magic, 3);
    if (mFile.gcount() != 3 || std::memcmp(magic, "KPK", 3) != 0)
    {
        mFile.clear();
        std::cout << "Invalid PakFile: Format not detected" << std::endl;
        return false;
    }

    unsigned char lengthBytes[4];
    mFile.read(reinterpret_cast<char*>(lengthBytes), 4);
    if (mFile.gcount() != 4)
    {
        // The header itself is cut short: the pack is as broken as one whose directory runs
        // past the end of the file.
        mBroken = true;
        return false;
    }
    const uint32_t directoryLength = ReadU32(lengthBytes);
    if (directoryLength == 0)
        return true;

    // A D that is not a multiple of 40 still reads a whole last record. The directory must fit
    // in the file: checking this first means a huge D costs neither memory nor time.
    const sf::Int64 records = (static_cast<sf::Int64>(directoryLength) + kRecordSize - 1) / kRecordSize;
    if (kHeaderSize + records * kRecordSize > mFileSize)
    {
        mBroken = true;
        return false;
    }
    std::vector<unsigned char> directory(static_cast<size_t>(records * kRecordSize));
    mFile.read(reinterpret_cast<char*>(directory.data()), static_cast<std::streamsize>(directory.size()));
    if (mFile.gcount() != static_cast<std::streamsize>(directory.size()))
    {
        mBroken = true;
        return false;
    }

    mRecords.reserve(static_cast<size_t>(records));
    for (sf::Int64 r = 0; r < records; ++r)
    {
        const unsigned char* record = directory.data() + r * kRecordSize;
        PakEntry entry;
        entry.mSize = ReadU32(record);
        entry.mOffset = ReadU32(record + 4);
        const char* name = reinterpret_cast<const char*>(record + 8);
        entry.mName.assign(name, strnlen(name, kNameField));
        // An entry claiming bytes the file does not have is cut to what is there, so a loader
        // that sizes its buffer from getSize() never asks for more than the pack holds.
        const sf::Int64 available = std::max<sf::Int64>(0, mFileSize - static_cast<sf::Int64>(entry.mOffset));
        if (static_cast<sf::Int64>(entry.mSize) > available)
            entry.mSize = static_cast<uint32_t>(available);
        mRecords.push_back(entry);
        // The first record of a name wins; later ones are dropped.
        mDirectory.emplace(entry.mName, entry);
    }
    return true;
}

void PakReader::SetKey(const std::string& key)
{
    mKey = key;
}

bool PakReader::Has(const std::string& name) const
{
    return Usable() && mDirectory.count(name) > 0;
}

bool PakReader::OpenEntry(const std::string& name)
{
    if (!Usable())
    {
        std::cout << "PakFile Error: PakFile not opened or assigned." << std::endl;
        return false;
    }
    const auto it = mDirectory.find(name);
    if (it == mDirectory.end())
    {
        std::cout << "PakFile Error: File cannot be found: " << name << std::endl;
        return false;
    }
    mCurrentSize = it->second.mSize;
    mCurrentOffset = it->second.mOffset;
    mPosition = mCurrentOffset;
    return true;
}

sf::Int64 PakReader::read(void* data, sf::Int64 size)
{
    if (!Usable())
    {
        std::cout << "PakFile Error: PakFile not opened or assigned." << std::endl;
        return 0;
    }
    if (!data || size <= 0)
        return 0;
    // A request stops at the end of the current entry: a decoder that reads ahead must never
    // be handed the next entry's bytes.
    const sf::Int64 remaining = mCurrentOffset + mCurrentSize - mPosition;
    const sf::Int64 wanted = std::min(size, remaining);
    if (wanted <= 0)
        return 0;

    mFile.clear();
    mFile.seekg(mPosition, std::ios::beg);
    mFile.read(static_cast<char*>(data), static_cast<std::streamsize>(wanted));
    const sf::Int64 got = std::max<sf::Int64>(0, static_cast<sf::Int64>(mFile.gcount()));
    // Reaching the end of the file is not an error for later requests.
    mFile.clear();
    mPosition += got;

    if (!mKey.empty())
    {
        // The key index restarts with every request; shader sources are read whole in one
        // request right after OpenEntry, so the index is the byte's place in the entry.
        unsigned char* bytes = static_cast<unsigned char*>(data);
        const size_t keyLength = mKey.size();
        for (sf::Int64 i = 0; i < got; ++i)
            bytes[i] ^= static_cast<unsigned char>(mKey[static_cast<size_t>(i) % keyLength]);
    }
    return got;
}

sf::Int64 PakReader::seek(sf::Int64 position)
{
    if (!Usable() || position < 0)
        return -1;
    mPosition = mCurrentOffset + std::min(position, mCurrentSize);
    return tell();
}

sf::Int64 PakReader::tell()
{
    if (!Usable())
        return -1;
    return mPosition - mCurrentOffset;
}

sf::Int64 PakReader::getSize()
{
    return mCurrentSize;
}

} // namespace KV
