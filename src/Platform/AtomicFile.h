#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace KV
{

// Writes the whole text to "<path>.tmp", forces it to the disk and renames it over `path`,
// then forces the folder's entry too. A crash, a kill or a power cut at any moment leaves
// either the old file or the new one, never half of one; a ".tmp" left by such an end is
// simply replaced by the next write. Returns false (and leaves the old file alone) when the
// file cannot be written. One writer per file: the game is the only one writing its files.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

// The temporary name WriteFileAtomically uses for `path`.
std::string TemporaryNameFor(const std::string& path);

// Removes, in `folder`, what interrupted writes of the named files left behind: "<name>.tmp"
// and the "<name>.tmp<digits>" of older versions of the game. Each removal is logged with
// `logPrefix`; returns the names removed.
std::vector<std::string> RemoveWriteLeftovers(const std::string& folder,
                                              const std::vector<std::string>& names, std::ostream& log,
                                              const std::string& logPrefix);

// Whether files can be written in `folder` right now: a small probe file is written, forced to
// the disk and removed. A read-only folder, one without write permission and a full disk all
// fail here, before the game has anything of the player's to lose. `reason` gets the system's
// words for the failure.
bool FolderAcceptsWrites(const std::string& folder, std::string& reason);

} // namespace KV
