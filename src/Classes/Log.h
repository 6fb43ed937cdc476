#pragma once

#include <fstream>
#include <ostream>
#include <string>

namespace KV
{

// The game's log, "log.txt" in the working directory: lines that begin with the writing class
// and operation, each ended with std::endl (which flushes it, so a crash loses nothing). It is
// handed to whatever needs to write a line, so that logging does not need the whole Core.
// Without an open file every line goes nowhere.
class Log
{
public:
    // Opens (and empties) the file; false when it cannot be written.
    bool Open(const std::string& path);
    void Close();
    void Flush();
    // The stream behind the log, for code that takes a plain std::ostream (the level loader).
    std::ostream& Stream() { return mFile; }

    template <typename T> Log& operator<<(const T& value)
    {
        mFile << value;
        return *this;
    }
    // std::endl and the other stream manipulators.
    Log& operator<<(std::ostream& (*manipulator)(std::ostream&))
    {
        mFile << manipulator;
        return *this;
    }

private:
    std::ofstream mFile;
};

} // namespace KV
