#include "Platform/ErrorWindow.h"
#include "Platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace KV;

namespace
{
// One unit of width per character keeps the expected lines readable.
std::vector<std::string> Wrap(const std::string& text, float width)
{
    return Platform::WrapText(text, width, [](const std::string& s) { return static_cast<float>(s.size()); });
}
} // namespace

TEST(ErrorWindowTest, WrapsWordsAndKeepsTheTextsLineBreaks)
{
    struct Case
    {
        std::string text;
        float width;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"Error! File not found: a.png", 80, {"Error! File not found: a.png"}},
        {"Error! File not found: a.png", 12, {"Error! File", "not found:", "a.png"}},
        // The graphics check's text separates its paragraphs with blank lines; they stay.
        {"No shaders.\n\nPlease update.", 80, {"No shaders.", "", "Please update."}},
        // A word wider than the box (a long file name) gets a line of its own, uncut.
        {"missing: averyveryverylongname.png ok", 10, {"missing:", "averyveryverylongname.png", "ok"}},
        {"", 10, {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wrap(c.text, c.width), c.lines) << c.text;
}

// Without any display neither box can be shown: the message must still reach stderr and the
// log, promptly, and say why (the game then ends with its usual exit code).
TEST(ErrorWindowTest, WithoutADisplayTheMessageGoesToStderrAndTheLog)
{
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved ? saved : "";
    setenv("DISPLAY", ":9999", 1); // a display nobody serves
    EXPECT_FALSE(Platform::DisplayReachable());

    std::ostringstream log;
    testing::internal::CaptureStderr();
    Platform::ShowErrorBox("Fatal Error", "Your graphics card doesn't support GLSL shaders.", &log);
    const std::string err = testing::internal::GetCapturedStderr();

    if (saved)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");

    EXPECT_NE(err.find("Fatal Error: Your graphics card doesn't support GLSL shaders."), std::string::npos) << err;
    EXPECT_NE(log.str().find("Platform::ShowErrorBox() The system message box failed ("), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("no display is reachable: the message went to stderr only"), std::string::npos)
        << log.str();
}
