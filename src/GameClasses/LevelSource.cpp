/*
 * Turns level text into SourceLevel records and back, and checks that a record gives a playable
 * level. Parsing goes line by line: a mode line sets the mode for the levels after it, a level
 * line opens a record, key lines and two character grids fill it, and the next header or the end
 * of the text closes it. Only records that are complete and free of faulty grid rows are handed
 * out. Parse judges the form of the text alone; limits, scripted pieces and the opening position
 * are judged by Validate, which runs the record on a real GameBoard. Both append to the caller's
 * error list and report success by whether that list grew.
 */
#include "GameClasses/LevelSource.h"

#include "GameClasses/GameBoard.h"
#include "GameClasses/GameModel.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace KV
{

namespace
{
// The position in this string is the block type code, so the order must match the block type
// values. Reading and writing both use it.
const char kChars[] = "RCYOFMXrcyo";

std::string Where(const std::string& file, int line)
{
    return file + ":" + std::to_string(line) + ": ";
}

std::string Trim(const std::string& s)
{
    // Carriage returns count as blanks, so text with Windows line ends parses the same. For two
    // spaces, "R C", a space and a carriage return, b is 2 and e is 4, which keeps 3 characters.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Succeeds only if the whole text is a number: for "12x" stol stops after 2 of 3 characters, so
// the result is false although value has already been set to 12. Text without digits and numbers
// too large for a long make stol throw, which also ends as false.
bool ParseInt(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    std::size_t used = 0;
    try
    {
        value = std::stol(text, &used);
    }
    catch (...)
    {
        return false;
    }
    return used == text.size();
}
} // namespace

uint8_t LevelSource::CodeOf(char ch)
{
    if (ch == '.')
        return kEmptyCell;
    for (int i = 0; i < BlockTypeCount; ++i)
        if (kChars[i] == ch)
            return static_cast<uint8_t>(i);
    // A marker apart from the empty cell, so that callers can tell a typing slip from a deliberate
    // '.'.
    return 0xFE;
}

char LevelSource::CharOf(uint8_t code)
{
    // Any code outside the block types, the empty cell included, is written as '.'.
    return code < BlockTypeCount ? kChars[code] : '.';
}

bool LevelSource::Parse(const std::string& text, const std::string& fileName,
                        std::vector<SourceLevel>& levels, std::vector<std::string>& errors)
{
    // The caller's list may already hold messages from other files, so only growth counts as
    // failure here.
    const std::size_t errorsBefore = errors.size();
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    int mode = -1;
    bool inLevel = false;
    SourceLevel cur;
    bool haveLimit = false, haveDestroy = false, haveColours = false, haveBoard = false;
    bool levelBroken = false; // a line of the level was faulty: it is reported, not kept
    // Grid reading state: which grid, how many rows read.
    std::array<uint8_t, kBoardCells>* grid = nullptr;
    int gridRows = 0;
    int gridLine = 0;

    auto error = [&](int line, const std::string& message)
    { errors.push_back(Where(fileName, line) + message); };
    // Closes the open level, if there is one: reports each missing part and keeps the record only
    // when nothing is missing. The missing parts are reported at the level's header line, an
    // unfinished grid at the line passed in.
    auto finish = [&](int line)
    {
        if (!inLevel)
            return;
        // An open grid takes in each following line as a row, even one that starts with "level",
        // so a grid can still be open here only when the text has ended.
        if (grid)
            error(line, "grid started at line " + std::to_string(gridLine) + " has " +
                            std::to_string(gridRows) + " rows, needs 11");
        if (!haveLimit)
            error(cur.mLine, "level '" + cur.mName + "' has no " +
                                 (mode == Puzzle ? "\"moves\"" : "\"time\"") + " line");
        if (mode == Arcade && !haveDestroy)
            error(cur.mLine, "level '" + cur.mName + "' has no \"destroy\" line");
        if (!haveColours)
            error(cur.mLine, "level '" + cur.mName + "' has no \"colours\" line");
        if (!haveBoard)
            error(cur.mLine, "level '" + cur.mName + "' has no \"board\" grid");
        if (haveLimit && (mode != Arcade || haveDestroy) && haveColours && haveBoard && !grid && !levelBroken)
            levels.push_back(cur);
        inLevel = false;
        grid = nullptr;
    };

    while (std::getline(in, raw))
    {
        ++lineNo;
        // Without a '#', find gives npos and substr keeps the whole line. A line holding only a
        // remark becomes empty, which inside a grid counts as a blank line.
        const std::string hash = raw.substr(0, raw.find('#'));
        const std::string line = Trim(hash);
        if (grid)
        {
            // A faulty row is reported and still counted, so one slip gives one message.
            if (line.empty())
            {
                error(lineNo, "blank line inside a grid (row " + std::to_string(gridRows + 1) + " of 11)");
                levelBroken = true;
                grid = nullptr;
                continue;
            }
            if (line.size() != kBoardColumns)
            {
                error(lineNo, "grid row \"" + line + "\" has " + std::to_string(line.size()) +
                                  " characters, needs 6");
                levelBroken = true;
            }
            else
                for (int c = 0; c < kBoardColumns; ++c)
                {
                    // Cells are stored row by row from the top: with 6 columns, the fourth
                    // character of the third row goes to 2 * 6 + 3 = 15.
                    const uint8_t code = CodeOf(line[c]);
                    if (code == 0xFE)
                    {
                        error(lineNo, std::string("unknown cell character '") + line[c] +
                                          "' (use . R C Y O F M X r c y o)");
                        levelBroken = true;
                        // The rest of the row is left unread, so a row gives one message however
                        // many characters are wrong.
                        break;
                    }
                    (*grid)[gridRows * kBoardColumns + c] = code;
                }
            if (++gridRows == kBoardRows)
                grid = nullptr;
            continue;
        }
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::string rest;
        std::getline(words, rest);
        rest = Trim(rest);

        if (key == "mode")
        {
            // Must come before the mode changes, because finish uses the mode to decide which
            // lines the closing level had to have.
            finish(lineNo);
            if (rest == "arcade")
                mode = Arcade;
            else if (rest == "puzzle")
                mode = Puzzle;
            else
                error(lineNo, "mode must be \"arcade\" or \"puzzle\", not \"" + rest + "\"");
            continue;
        }
        if (key == "level")
        {
            finish(lineNo);
            if (mode < 0)
            {
                error(lineNo, "\"level\" before a \"mode\" line");
                continue;
            }
            cur = SourceLevel();
            cur.mMode = mode;
            cur.mName = rest;
            cur.mFile = fileName;
            cur.mLine = lineNo;
            cur.mRecord.initialBoard.fill(kEmptyCell);
            // A spawn grid is optional in the text: without one the level keeps this empty grid,
            // and finish does not complain.
            cur.mRecord.spawnGrid.fill(kEmptyCell);
            haveLimit = haveDestroy = haveColours = haveBoard = false;
            levelBroken = false;
            inLevel = true;
            continue;
        }
        if (!inLevel)
        {
            error(lineNo, "\"" + key + "\" outside a level");
            continue;
        }
        if (key == "time" || key == "moves" || key == "destroy")
        {
            const bool wantTime = mode == Arcade;
            if ((key == "time" && !wantTime) || (key == "moves" && wantTime) ||
                (key == "destroy" && !wantTime))
            {
                error(lineNo,
                      "\"" + key + "\" does not belong in a " + (wantTime ? "arcade" : "puzzle") + " level");
                continue;
            }
            long v = 0;
            // The upper bound is the largest int16_t, the type both values are narrowed to below.
            if (!ParseInt(rest, v) || v < 0 || v > 32767)
            {
                error(lineNo, "\"" + key + "\" needs a whole number 0..32767, got \"" + rest + "\"");
                continue;
            }
            if (key == "destroy")
            {
                cur.mRecord.destroyCount = static_cast<int16_t>(v);
                haveDestroy = true;
            }
            else
            {
                cur.mRecord.limit = static_cast<int16_t>(v);
                haveLimit = true;
            }
            continue;
        }
        if (key == "colours")
        {
            // A second colours line replaces the first instead of adding to it.
            cur.mRecord.colourFlags.fill(0);
            haveColours = true;
            // Has to be tested before the letters are read, since 'n' is not a colour and would be
            // reported.
            if (rest == "none")
                continue;
            for (char ch : rest)
            {
                if (ch == ' ')
                    continue;
                const uint8_t code = CodeOf(ch);
                // One comparison turns away the special blocks, the bombs, '.' and unknown
                // characters, as their codes lie above the four colours.
                if (code > TypeOrange)
                {
                    error(lineNo, std::string("colour '") + ch + "' is not one of R C Y O (or \"none\")");
                    // Makes finish drop the level, at the price of a second message about the
                    // missing line.
                    haveColours = false;
                    break;
                }
                cur.mRecord.colourFlags[code] = 1;
            }
            continue;
        }
        if (key == "board" || key == "spawn")
        {
            if (!rest.empty())
            {
                error(lineNo, "\"" + key + "\" takes no value; its 11 rows follow on the next lines");
                continue;
            }
            // The pointer leads into cur, which stays valid because cur is not replaced while a
            // grid is open.
            grid = key == "board" ? &cur.mRecord.initialBoard : &cur.mRecord.spawnGrid;
            if (key == "board")
                haveBoard = true;
            gridRows = 0;
            gridLine = lineNo;
            continue;
        }
        error(lineNo, "unknown line \"" + key +
                          "\" (expected mode, level, time, moves, destroy, colours, board, "
                          "spawn)");
    }
    // The last level has no header after it to close it.
    finish(lineNo + 1);
    return errors.size() == errorsBefore;
}

bool LevelSource::ParseFile(const std::string& path, std::vector<SourceLevel>& levels,
                            std::vector<std::string>& errors)
{
    // Binary mode leaves line ends untouched; Trim removes the carriage returns later.
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
    {
        errors.push_back(path + ":0: cannot open the file");
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return Parse(text, path, levels, errors);
}

bool LevelSource::Validate(const SourceLevel& level, std::vector<std::string>& errors)
{
    const std::size_t before = errors.size();
    const LevelRecord& r = level.mRecord;
    auto error = [&](const std::string& m) { errors.push_back(Where(level.mFile, level.mLine) + m); };
    if (level.mMode == Arcade)
    {
        if (r.limit < 1)
            error("an arcade level needs at least 1 second of time");
        if (r.destroyCount < 1)
            error("an arcade level needs at least 1 block to destroy");
    }
    else
    {
        // Every piece a Puzzle player can drop must be scripted, so that the level plays the
        // same for everyone and the solver can prove it: the preview row and two queued
        // pieces per move (the queue holds 60, so at most 30 moves).
        if (r.limit < 1 || r.limit > 30)
            error("a puzzle level needs 1..30 moves");
        for (int c = 0; c < kBoardColumns; ++c)
            if (r.spawnGrid[10 * kBoardColumns + c] == kEmptyCell)
            {
                error("spawn row 11 (the first preview row) must be filled, column " + std::to_string(c + 1) +
                      " is empty");
                break;
            }
        // The cap keeps the cells inside the grid even when the limit was just reported as too
        // high: the last piece, 6 + 59 = 65, lands in row index 0, column index 5.
        const int needed = std::min(2 * static_cast<int>(r.limit), 60);
        for (int i = 0; i < needed; ++i)
        {
            const int k = 1 + i / kBoardColumns; // spawn list entry, counted from the bottom
            const int c = i % kBoardColumns;
            // The first 6 pieces fill the preview row, hence the offset. For i = 7 the piece is
            // 13, which lies in row index 10 - 2 = 8, column index 1; the message calls it row 9,
            // column 2.
            if (r.spawnGrid[SpawnCellOfPiece(kBoardColumns + i)] == kEmptyCell)
            {
                error("spawn row " + std::to_string(11 - k) + " column " + std::to_string(c + 1) +
                      " is empty but piece " + std::to_string(i + 1) + " of the " + std::to_string(needed) +
                      " the moves use must be scripted");
                break;
            }
        }
    }
    // A metal piece never falls: dropped, it would hang in the top row for good.
    for (int i = 0; i < kBoardCells; ++i)
        if (r.spawnGrid[i] == TypeMetal)
        {
            error("spawn row " + std::to_string(i / kBoardColumns + 1) + " column " +
                  std::to_string(i % kBoardColumns + 1) + " holds a metal piece; metal cannot be dropped");
            break;
        }
    bool anyColour = false;
    for (uint8_t f : r.colourFlags)
        anyColour = anyColour || f != 0;
    if (level.mMode == Arcade && !anyColour)
        error("an arcade level needs at least one colour for its random pieces");

    // The start must settle without being lost: play the first seconds on the real rules.
    if (errors.size() == before)
    {
        // Reached only when the checks above found nothing, so the board is never started on a
        // record already known to be faulty.
        GameModel model;
        model.UseLevels(level.mMode == Arcade ? std::vector<LevelRecord>{r} : std::vector<LevelRecord>{},
                        level.mMode == Puzzle ? std::vector<LevelRecord>{r} : std::vector<LevelRecord>{});
        model.mGameMode = level.mMode;
        // A fixed seed makes the verdict on a level the same at each run.
        std::mt19937 rng(1);
        GameBoard board(&model, &rng, nullptr);
        board.StartLevel();
        // Stops at a result, at rest or after 1200 steps, the 10 seconds of the message at 120
        // steps each. Rest is not accepted before three updates have run, so a board that looks
        // quiet right after the start does not pass unplayed.
        for (int i = 0; i < 1200 && board.mResult == 0 && !(i > 2 && board.IsQuiet()); ++i)
            board.FixedUpdate();
        if (board.mResult == 1)
            error("the level is lost before the player can move (no two neighbouring columns have room)");
        else if (board.mResult == 2)
            error("the level is won before the player can move");
        else if (!board.IsQuiet())
            error("the starting board does not come to rest within 10 seconds");
    }
    return errors.size() == before;
}

std::string LevelSource::Write(const std::vector<SourceLevel>& levels)
{
    std::ostringstream out;
    int mode = -1;
    for (const auto& l : levels)
    {
        // Written only when the mode changes, so neighbouring levels of one mode share a line, and
        // the first level always gets one, as Parse demands.
        if (l.mMode != mode)
        {
            mode = l.mMode;
            out << "mode " << (mode == Arcade ? "arcade" : "puzzle") << "\n\n";
        }
        const LevelRecord& r = l.mRecord;
        out << "level " << l.mName << "\n";
        if (mode == Arcade)
            out << "time " << r.limit << "\ndestroy " << r.destroyCount << "\n";
        else
            out << "moves " << r.limit << "\n";
        std::string colours;
        // Flags 1, 0, 1, 0 give "R Y"; with no flag set the word "none" is written instead.
        for (int i = 0; i < 4; ++i)
            if (r.colourFlags[i])
                colours += std::string(colours.empty() ? "" : " ") + kChars[i];
        out << "colours " << (colours.empty() ? "none" : colours) << "\nboard\n";
        for (int row = 0; row < kBoardRows; ++row)
        {
            for (int c = 0; c < kBoardColumns; ++c)
                out << CharOf(r.initialBoard[row * kBoardColumns + c]);
            out << "\n";
        }
        out << "spawn\n";
        for (int row = 0; row < kBoardRows; ++row)
        {
            for (int c = 0; c < kBoardColumns; ++c)
                out << CharOf(r.spawnGrid[row * kBoardColumns + c]);
            out << "\n";
        }
        // The blank line may stand only here, after the last spawn row, because Parse rejects one
        // inside a grid.
        out << "\n";
    }
    return out.str();
}

} // namespace KV
