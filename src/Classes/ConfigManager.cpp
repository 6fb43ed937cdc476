/*
 * Turns a settings file into a map of texts and back, with number conversions at the edges.
 * ReadConfig fills the map and the Get methods parse a stored text on every call. SetValue changes
 * the map and marks it dirty, and SaveConfig writes only when that mark is set. mFilename must be
 * set before reading or saving. All conversions use the classic locale, so the player's regional
 * settings cannot change how a file reads.
 */
#include "Classes/ConfigManager.h"

#include "Classes/Core.h"
#include "Platform/AtomicFile.h"

#include <boost/algorithm/string.hpp>

#include <cassert>
#include <locale>
#include <sstream>

namespace KV
{

namespace
{
// Classic-locale reads: leading blanks skipped, stop at the first character that does not fit.
template <typename T> T ReadNumber(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    T value{};
    in >> value;
    // Reaching the end of the text is no failure, so "50" gives 50 and "12abc" gives 12. Text
    // without a number, or one too large for T, gives 0.
    if (in.fail())
        return T{};
    return value;
}

std::string Trim(const std::string& s)
{
    return boost::algorithm::trim_copy(s, std::locale::classic());
}
} // namespace

int32_t ToInt(const std::string& text) { return ReadNumber<int32_t>(text); }
double ToDouble(const std::string& text) { return ReadNumber<double>(text); }
// Goes through the integer reader: "2" is true, but the word "true" is not a number and gives
// false.
bool ToBool(const std::string& text) { return ReadNumber<int32_t>(text) != 0; }

std::string ToText(int32_t value)
{
    std::ostringstream out;
    // Keeps digit grouping out of the file: 1280 must not become "1,280", which would read back as
    // 1.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string ToText(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // Default stream precision keeps six significant digits: 0.1234567 is written as 0.123457.
    out << value;
    return out.str();
}

void ConfigManager::Init(Core* ptrCore)
{
    assert(ptrCore != NULL && "ConfigManager::Init() Invalid core pointer");
    mLog = &ptrCore->mLog;
}

void ConfigManager::LogLine(const std::string& line) const
{
    if (mLog)
        *mLog << line << std::endl;
}

bool ConfigManager::ReadConfig()
{
    assert(!mFilename.empty() && "ConfigManager::ReadConfig() Filename has not been set");
    // The assert is gone in release builds, so the same condition is tested again here.
    if (mFilename.empty())
    {
        LogLine("ConfigManager::ReadConfig() No filename specified.");
        return false;
    }
    LogLine("ConfigManager::ReadConfig() Opening config file. Filename: " + mFilename);
    std::ifstream file(mFilename, std::ios::binary);
    if (!file.is_open())
    {
        LogLine("ConfigManager::ReadConfig() Cannot open config. Filename: " + mFilename);
        return false;
    }
    std::string line;
    while (std::getline(file, line))
    {
        // The file is opened in binary, so a Windows line still ends in a carriage return;
        // trimming removes it.
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // A line needs a key and a value; anything without both is skipped rather than
        // stored half-formed.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, eq));
        std::string rest = line.substr(eq + 1);
        // The value ends at a second '=': "a=b=c" stores "b" under "a".
        std::string value = Trim(rest.substr(0, rest.find('=')));
        if (key.empty() || value.empty())
            continue;
        boost::algorithm::to_lower(key, std::locale::classic());
        mValues.emplace(key, value); // the first occurrence in the file wins
    }
    mDirty = false;
    return true;
}

bool ConfigManager::SaveConfig()
{
    assert(!mFilename.empty() && "ConfigManager::SaveConfig() Filename has not been set");
    if (mFilename.empty())
    {
        LogLine("ConfigManager::SaveConfig() No filename specified");
        return false;
    }
    if (!mDirty)
        return true;
    const std::string text = Text();
    // Written beside the old file and renamed over it, so a crash never leaves half a file.
    if (!WriteFileAtomically(mFilename, text))
    {
        LogLine("ConfigManager::SaveConfig() Cannot open config, filename: " + mFilename);
        return false;
    }
    // Cleared only after a successful write, so a failed save is tried again on the next call.
    mDirty = false;
    return true;
}

std::string ConfigManager::Text() const
{
    std::string text;
    for (const auto& kv : mValues)
        text += kv.first + "=" + kv.second + "\n";
    return text;
}

void ConfigManager::SetValue(const std::string& valueID, const std::string& value)
{
    assert(!valueID.empty() && "ConfigManager::SetValue() valueID is empty");
    // An empty value leaves the old one in place; ReadConfig would skip such a line anyway.
    if (valueID.empty() || value.empty())
        return;
    mValues[valueID] = value;
    mDirty = true;
}

void ConfigManager::SetInt(const std::string& valueID, int32_t value) { SetValue(valueID, ToText(value)); }

std::string ConfigManager::GetValue(const std::string& valueID) const
{
    // The match is exact and ReadConfig stores keys in lower case, so ask with lower-case names.
    auto it = mValues.find(valueID);
    return it == mValues.end() ? std::string() : it->second;
}

// A missing key gives 0, the same as a stored "0"; look in mValues to tell them apart.
int32_t ConfigManager::GetInt(const std::string& valueID) const { return ToInt(GetValue(valueID)); }

bool ConfigManager::GetBool(const std::string& valueID) const { return ToBool(GetValue(valueID)); }

} // namespace KV
