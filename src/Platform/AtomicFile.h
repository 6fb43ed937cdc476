#pragma once

#include <string>

namespace KV
{

// Writes the whole text to a temporary file beside `path` and renames it over `path`, so that
// a crash or a full disk mid-write leaves either the old file or the new one, never half of
// one. Returns false (and leaves the old file alone) when the file cannot be written.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);

} // namespace KV
