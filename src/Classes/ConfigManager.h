#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace KV
{

class Core;
class Log;

// Text conversions used with the settings files. Text that is not a number reads as 0
// (or false); reading skips leading blanks and stops at the first character that does not fit.
int32_t ToInt(const std::string& text);
double ToDouble(const std::string& text);
bool ToBool(const std::string& text);
std::string ToText(int32_t value);
std::string ToText(double value);

// One key = value settings file held as a map of texts ("config.cfg", "bindings.cfg").
class ConfigManager
{
public:
    ConfigManager() = default;
    ~ConfigManager() = default;

    void Init(Core* ptrCore);
    bool ReadConfig();
    bool SaveConfig();
    // The file's text as SaveConfig writes it: one "key=value" line per key, in key order.
    std::string Text() const;
    void SetValue(const std::string& valueID, const std::string& value);
    void SetInt(const std::string& valueID, int32_t value);
    std::string GetValue(const std::string& valueID) const;
    int32_t GetInt(const std::string& valueID) const;
    bool GetBool(const std::string& valueID) const;

    // Where reads and writes are reported: the core's log, taken at Init.
    Log* mLog = nullptr;
    std::string mFilename;
    bool mDirty = false;
    std::map<std::string, std::string> mValues;

private:
    void LogLine(const std::string& line) const;
};

} // namespace KV
