#include "Platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace KV
{

namespace
{

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// After a rename only the folder's own sync makes the new name survive a power cut. Some
// file systems refuse to sync a folder; the file itself is safe by then, so that is no failure.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool IsLeftoverOf(const std::string& file, const std::string& name)
{
    const std::string stem = name + ".tmp";
    if (file.compare(0, stem.size(), stem) != 0)
        return false;
    for (std::size_t i = stem.size(); i < file.size(); ++i)
        if (file[i] < '0' || file[i] > '9')
            return false;
    return true;
}

} // namespace

std::string TemporaryNameFor(const std::string& path)
{
    return path + ".tmp";
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    // One fixed name per file: a write that was killed half-way leaves a file the next write
    // truncates and replaces, instead of a new stray per process.
    const std::string temp = TemporaryNameFor(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // The data must be on the disk before the new name points at it, or a power cut right
    // after the rename can leave an empty or partial file under the real name.
    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}

std::vector<std::string> RemoveWriteLeftovers(const std::string& folder,
                                              const std::vector<std::string>& names, std::ostream& log,
                                              const std::string& logPrefix)
{
    // Plain POSIX calls, like the writes above: the level tool compiles this file in and links
    // nothing but the rules.
    // Collected first and removed after, so the listing never runs over entries being removed.
    std::vector<std::string> leftovers;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* entry = ::readdir(dir))
        {
            const std::string file = entry->d_name;
            for (const std::string& name : names)
                if (IsLeftoverOf(file, name))
                {
                    struct stat info;
                    if (::stat((folder + "/" + file).c_str(), &info) == 0 && S_ISREG(info.st_mode))
                        leftovers.push_back(file);
                    break;
                }
        }
        ::closedir(dir);
    }
    std::vector<std::string> removed;
    for (const std::string& file : leftovers)
    {
        if (::unlink((folder + "/" + file).c_str()) == 0)
        {
            log << logPrefix << "Removed the leftover of an interrupted write: " << file << std::endl;
            removed.push_back(file);
        }
    }
    return removed;
}

bool FolderAcceptsWrites(const std::string& folder, std::string& reason)
{
    const std::string probe = folder + "/.tilvan-write-probe";
    // A few kilobytes, not one byte: a nearly full disk may still take the smallest write.
    const std::string bytes(4096, '\n');
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    ::unlink(probe.c_str());
    if (!ok)
        reason = std::strerror(error);
    return ok;
}

} // namespace KV
