#pragma once

#include <string>
#include <vector>

namespace KV
{
namespace Platform
{

// The game's own error box: a small modal window titled with the caption, showing the text
// with an error sign and an OK button. It stands in when the system's message box cannot be
// shown (on a new Linux system SDL's X11 box finds no core font), so a fatal error is never
// silent. Dismissed by the button, Return, Escape or closing the window.
//
// Needs a reachable display: SFML ends the process when it cannot open one, so callers check
// DisplayReachable() first. Returns false when no window could be opened; `fontUsed` names the
// font file the text was drawn with (empty when no font could be read).
bool ShowErrorWindow(const std::string& caption, const std::string& text, std::string* fontUsed = nullptr);

// Whether an X display can be opened right now (DISPLAY set and the server answering).
bool DisplayReachable();

// Whether the display has an X core font matching `pattern` (the system box on X11 draws with
// one and fails without it, reporting only that it failed).
bool CoreFontAvailable(const char* pattern);

// The fonts tried for the text, in order: the game's own, then common system TrueType fonts
// for when the game's data is what is missing.
const std::vector<std::string>& ErrorWindowFonts();

// The text broken into lines no wider than `maxWidth`, measured by `widthOf` (kept apart from
// the window so the wrapping can be tested without a display).
template <typename WidthOf>
std::vector<std::string> WrapText(const std::string& text, float maxWidth, WidthOf widthOf)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start <= text.size())
    {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        std::string::size_type pos = 0;
        while (pos < paragraph.size())
        {
            std::string::size_type next = paragraph.find(' ', pos);
            if (next == std::string::npos)
                next = paragraph.size();
            const std::string word = paragraph.substr(pos, next - pos);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && widthOf(candidate) > maxWidth)
            {
                lines.push_back(line);
                line = word;
            }
            else
                line = candidate;
            pos = next + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

} // namespace Platform
} // namespace KV
