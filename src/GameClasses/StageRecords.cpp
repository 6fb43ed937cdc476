/*
 * Rates a won stage with one to three stars, folds it into the best record kept for its mode and
 * index, and converts all records to text and back. Submit gets its stars from Stars and updates
 * the map; Encode and Decode are the two directions of one line format and have to change
 * together. Stage indices count from 0 in the map and from 1 in the text.
 */
#include "GameClasses/StageRecords.h"

#include "GameClasses/LevelLoader.h"

#include <algorithm>
#include <sstream>

namespace KV
{

namespace
{
constexpr const char* kHeader = "tilvan records";

// "key=value" with a number value; false for anything else.
bool ReadField(const std::string& field, const std::string& key, int32_t& value)
{
    // A field shorter than the key and its "=" compares unequal, so the substr below never starts
    // past the end.
    if (field.compare(0, key.size() + 1, key + "=") != 0)
        return false;
    const std::string digits = field.substr(key.size() + 1);
    // Nine digits reach at most 999999999, which fits int32_t, so stoi cannot throw. Signs and
    // spaces are refused too.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(digits);
    return true;
}
} // namespace

int32_t StageRecords::Stars(const StageResult& result)
{
    if (result.mode == Arcade)
    {
        // With goals of 30 and 12 seconds, 30 left earns three stars, 12 to 29 earns two and less
        // earns one.
        if (result.threeStarTime > 0)
            return result.timeLeft >= result.threeStarTime ? 3 : result.timeLeft >= result.twoStarTime ? 2 : 1;
        // Without a clock there is no share to take, and the division below would be by zero.
        if (result.limit <= 0)
            return 3;
        const float share = static_cast<float>(result.timeLeft) / static_cast<float>(result.limit);
        // Of a 120 second clock, 60 left is 0.5 and earns three stars; 30 left is 0.25 and earns
        // two.
        return share >= kThreeStarShare ? 3 : share >= kTwoStarShare ? 2 : 1;
    }
    // A hint outweighs the undo count: even with no undo the win earns one star.
    if (result.hints > 0)
        return 1;
    return result.undos == 0 ? 3 : result.undos == 1 ? 2 : 1;
}

const StageRecord* StageRecords::Find(int mode, int index) const
{
    auto it = mStages.find({mode, index});
    return it == mStages.end() ? nullptr : &it->second;
}

StageRecords::Update StageRecords::Submit(const StageResult& result)
{
    Update update;
    update.stars = Stars(result);
    // Indexing creates an empty record for a new stage. Its 0 stars mark it as new, because Stars
    // gives at least 1.
    StageRecord& record = mStages[{result.mode, result.index}];
    update.hadRecord = record.stars > 0;
    update.before = record;
    const bool clean = result.mode == Puzzle && result.undos == 0 && result.hints == 0;
    if (!update.hadRecord)
    {
        record.score = result.score;
        record.timeLeft = result.mode == Arcade ? result.timeLeft : 0;
        record.clean = clean;
        record.stars = update.stars;
        update.improved = true;
    }
    else
    {
        // Each field keeps its own best, so a record can join the score of one win with the time
        // of another. Equalling a value is no improvement.
        if (result.score > record.score)
            record.score = result.score, update.improved = true;
        if (result.mode == Arcade && result.timeLeft > record.timeLeft)
            record.timeLeft = result.timeLeft, update.improved = true;
        if (clean && !record.clean)
            record.clean = true, update.improved = true;
        if (update.stars > record.stars)
            record.stars = update.stars, update.improved = true;
    }
    update.after = record;
    return update;
}

std::string StageRecords::Encode() const
{
    std::ostringstream out;
    out << kHeader << "\nversion=" << kVersion << "\n";
    for (const auto& entry : mStages)
    {
        const StageRecord& r = entry.second;
        // Decode refuses a whole text over one record with less than one star, so such a record is
        // not written.
        if (r.stars <= 0)
            continue;
        // Stages are counted from 1 in the file, as the player sees them.
        if (entry.first.first == Arcade)
            out << "arcade " << (entry.first.second + 1) << " score=" << r.score << " time=" << r.timeLeft
                << " stars=" << r.stars << "\n";
        else
            out << "puzzle " << (entry.first.second + 1) << " score=" << r.score
                << " clean=" << (r.clean ? 1 : 0) << " stars=" << r.stars << "\n";
    }
    return out.str();
}

bool StageRecords::Decode(const std::string& text, std::string& why)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
    {
        why = "not a records file";
        return false;
    }
    int32_t version = 0;
    if (!std::getline(in, line) || !ReadField(line, "version", version))
    {
        why = "no version";
        return false;
    }
    if (version != kVersion)
    {
        why = "version " + std::to_string(version) + " unknown";
        return false;
    }
    std::map<std::pair<int, int>, StageRecord> stages;
    int number = 2;
    while (std::getline(in, line))
    {
        ++number;
        if (line.empty())
            continue;
        std::istringstream fields(line);
        std::string mode, stage, score, second, stars, rest;
        fields >> mode >> stage >> score >> second >> stars;
        StageRecord r;
        int32_t index = 0, clean = 0;
        const bool arcade = mode == "arcade";
        // The "n=" put before the bare stage number lets ReadField check it like the named fields.
        // Missing words stay empty and fail there; a sixth word fails the last test.
        bool ok = (arcade || mode == "puzzle") && ReadField("n=" + stage, "n", index) && index >= 1 &&
                  ReadField(score, "score", r.score) && ReadField(stars, "stars", r.stars) && r.stars >= 1 &&
                  r.stars <= 3 && !(fields >> rest);
        if (ok && arcade)
            ok = ReadField(second, "time", r.timeLeft);
        else if (ok)
        {
            ok = ReadField(second, "clean", clean) && clean <= 1;
            r.clean = clean == 1;
        }
        if (!ok)
        {
            why = "line " + std::to_string(number) + " damaged";
            return false;
        }
        // When a stage appears twice, the later line replaces the earlier one.
        stages[{arcade ? Arcade : Puzzle, index - 1}] = r;
    }
    mStages = std::move(stages);
    return true;
}

} // namespace KV
