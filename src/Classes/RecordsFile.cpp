/*
 * Loads and saves the stage records, leaving the text format to StageRecords. A file that is too
 * large or fails to decode is renamed out of the way, and the records are emptied.
 */
#include "Classes/RecordsFile.h"

#include "Classes/Log.h"
#include "GameClasses/StageRecords.h"
#include "Platform/AtomicFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace KV
{

namespace
{
// Larger than any real records file (a few dozen bytes per stage); a bigger one is not ours.
constexpr std::streamoff kMaxSize = 1 << 20;
} // namespace

bool RecordsFile::Load(const std::string& path, StageRecords& records, Log* log)
{
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
        return true;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    std::string why = "too large";
    bool ok = false;
    // tellg gives -1 on failure, which the lower bound catches.
    if (size >= 0 && size <= kMaxSize)
    {
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ok = records.Decode(text, why);
    }
    // Closed before the rename below, since Windows can refuse to rename a file that is still
    // open.
    file.close();
    if (ok)
        return true;
    const std::string aside = path + ".bad";
    const bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
    if (log)
        *log << "RecordsFile::Load() Damaged records file (" << why << ")"
             << (moved ? ", set aside as " + aside : ", could not be set aside") << std::endl;
    // A failed Decode may have filled in some stages already, so none are kept.
    records.mStages.clear();
    return false;
}

bool RecordsFile::Save(const std::string& path, const StageRecords& records, Log* log)
{
    if (WriteFileAtomically(path, records.Encode()))
        return true;
    if (log)
        *log << "RecordsFile::Save() Cannot write " << path << std::endl;
    return false;
}

} // namespace KV
