/*
 * Opens, closes and flushes the file stream that the header's operators write into.
 */
#include "Classes/Log.h"

namespace KV
{

bool Log::Open(const std::string& path)
{
    mFile.open(path, std::ios::out | std::ios::trunc);
    return mFile.is_open();
}

void Log::Close()
{
    mFile.close();
}

void Log::Flush()
{
    mFile.flush();
}

} // namespace KV
