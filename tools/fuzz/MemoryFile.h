#pragma once

// A file that lives only in memory, for readers that take a path: each run writes its input
// into it and hands the reader "/proc/self/fd/N". It never touches a file system, so a
// fuzzing session, however it ends, leaves nothing behind.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace KV
{
namespace fuzz
{

class MemoryFile
{
public:
    explicit MemoryFile(const char* name) : mFd(memfd_create(name, MFD_CLOEXEC))
    {
        if (mFd < 0)
        {
            std::perror("memfd_create");
            std::abort();
        }
        mPath = "/proc/self/fd/" + std::to_string(mFd);
    }
    ~MemoryFile() { close(mFd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the whole content.
    void Set(const void* data, size_t size)
    {
        if (ftruncate(mFd, 0) != 0)
            std::abort();
        const char* p = static_cast<const char*>(data);
        off_t at = 0;
        while (size > 0)
        {
            const ssize_t n = pwrite(mFd, p, size, at);
            if (n <= 0)
                std::abort();
            p += n;
            at += n;
            size -= static_cast<size_t>(n);
        }
    }
    void Set(const std::string& bytes) { Set(bytes.data(), bytes.size()); }

    const std::string& Path() const { return mPath; }

private:
    int mFd;
    std::string mPath;
};

// A broken promise is a finding: abort so that libFuzzer keeps the input.
inline void Check(bool condition, const char* target, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "%s: broken promise: %s\n", target, what);
        std::abort();
    }
}

} // namespace fuzz
} // namespace KV
