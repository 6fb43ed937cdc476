/*
 * Checks how key=value settings are read from a file, held in memory and written back, and how
 * text converts to numbers and flags. The fixture gives each test its own scratch directory, a
 * core whose log can be read, and a manager pointed at config.cfg. A test usually writes a file or
 * sets values, calls ReadConfig or SaveConfig, then compares the stored values or the file's exact
 * text. The dirty flag links these steps: setting a value raises it, a save writes only while it
 * is up, and only a successful save lowers it.
 */
#include "Classes/ConfigManager.h"
#include "Classes/Core.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace KV;
using KV::test::ReadFile;
using KV::test::WriteFile;

namespace
{
struct ConfigFixture : ::testing::Test
{
    // Declared first, so the directory exists before the core starts its log there and outlives
    // the core on the way out.
    test::ScratchDir dir;
    Core core{0, nullptr};
    ConfigManager config;
    ConfigFixture()
    {
        config.Init(&core);
        config.mFilename = "config.cfg";
    }
};
} // namespace

TEST_F(ConfigFixture, ReadingIsLenientAboutCaseBlanksCommentsAndLineEnds)
{
    WriteFile("config.cfg", "  SoundVolume  =  80 \n"
                            "# a comment = 3\n"
                            "\n"
                            "soundvolume=20\n"
                            "musicvolume=50\r\n"
                            "fullscreen=1=2\n"
                            "novalue=\n"
                            "no equals sign here\n"
                            "=orphan\n"
                            "Title=Keeps Case");
    ASSERT_TRUE(config.ReadConfig());
    EXPECT_EQ(config.GetInt("soundvolume"), 80); // lower-cased key, trimmed, first occurrence wins
    EXPECT_EQ(config.GetValue("musicvolume"), "50");
    // A second equals sign ends the value, so 1=2 is stored as 1.
    EXPECT_EQ(config.GetValue("fullscreen"), "1");
    EXPECT_EQ(config.GetValue("title"), "Keeps Case"); // last line without a line end still read
    EXPECT_EQ(config.mValues.count("novalue"), 0u);
    EXPECT_EQ(config.mValues.count(""), 0u);
    EXPECT_EQ(config.mValues.size(), 4u);
    // Filling the store from the file is no change, so a save straight afterwards would write
    // nothing.
    EXPECT_FALSE(config.mDirty);
}

TEST_F(ConfigFixture, MissingFileFailsAndLogs)
{
    EXPECT_FALSE(config.ReadConfig());
    EXPECT_TRUE(config.mValues.empty());
    // Pushes buffered log lines to disk before the file is read back.
    core.mLog.Flush();
    EXPECT_NE(
        ReadFile("log.txt").find("ConfigManager::ReadConfig() Cannot open config. Filename: config.cfg"),
        std::string::npos);
}

TEST_F(ConfigFixture, CleanStoreIsNotRewrittenAndSetValueAlwaysDirties)
{
    WriteFile("config.cfg", "vibration=1\nfullscreen=0\n");
    ASSERT_TRUE(config.ReadConfig());
    // Any write would replace this text, so its survival shows that the save was skipped while
    // still reporting success.
    WriteFile("config.cfg", "sentinel");
    EXPECT_TRUE(config.SaveConfig());
    EXPECT_EQ(ReadFile("config.cfg"), "sentinel"); // not dirty: untouched

    config.SetValue("vibration", "1"); // same value still counts as a change
    EXPECT_TRUE(config.mDirty);
    EXPECT_TRUE(config.SaveConfig());
    EXPECT_EQ(ReadFile("config.cfg"), "fullscreen=0\nvibration=1\n"); // key order, no blanks
    EXPECT_FALSE(config.mDirty);
}

TEST_F(ConfigFixture, EmptyValueIsRefusedWithoutDirtying)
{
    config.SetValue("musicvolume", "");
    EXPECT_FALSE(config.mDirty);
    EXPECT_TRUE(config.mValues.empty());
    config.SetInt("musicvolume", -7);
    EXPECT_EQ(config.GetValue("musicvolume"), "-7");
}

TEST_F(ConfigFixture, UnwritableFileKeepsValuesAndDirtyFlagAndLeavesNoHalfFile)
{
    // A folder that does not exist cannot be written into, even by root.
    config.mFilename = "no-such-folder/config.cfg";
    config.SetInt("soundvolume", 30);
    EXPECT_FALSE(config.SaveConfig());
    // The flag stays up after a failure, so a later save tries again.
    EXPECT_TRUE(config.mDirty);
    EXPECT_EQ(config.GetInt("soundvolume"), 30);
}

TEST_F(ConfigFixture, SaveReplacesTheFileWholeAndLeavesNoTemporaryBehind)
{
    WriteFile("config.cfg", "old=1\n");
    // Set in reverse to show that the file is ordered by key. The old entry vanishes because it
    // was never read: a save writes the store and merges nothing from disk.
    config.SetInt("b", 2);
    config.SetInt("a", 1);
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(ReadFile("config.cfg"), "a=1\nb=2\n");
    int files = 0;
    for (boost::filesystem::directory_iterator it("."), end; it != end; ++it)
        ++files;
    EXPECT_EQ(files, 2); // config.cfg and log.txt
}

TEST(TextConversions, NumbersAndNonNumbers)
{
    struct Case
    {
        const char* text;
        int32_t asInt;
        bool asBool;
    };
    // Conversion stops at the first character that does not fit, so 12abc gives 12 and 1,000 gives
    // 1. Text without leading digits gives 0, which makes even yes false, while any other number,
    // -3 included, is true.
    const Case cases[] = {{"42", 42, true},  {"  7", 7, true},    {"-3", -3, true},  {"0", 0, false},
                          {"1", 1, true},    {"12abc", 12, true}, {"abc", 0, false}, {"", 0, false},
                          {"yes", 0, false}, {"1,000", 1, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToInt(c.text), c.asInt) << c.text;
        EXPECT_EQ(ToBool(c.text), c.asBool) << c.text;
    }
    EXPECT_DOUBLE_EQ(ToDouble("0.5"), 0.5);
    EXPECT_DOUBLE_EQ(ToDouble("x"), 0.0);
    EXPECT_EQ(ToText(100.0), "100");
    EXPECT_EQ(ToText(0.5), "0.5");
    // Text keeps only six digits here, so a double does not always survive being saved and read
    // again.
    EXPECT_EQ(ToText(1.0 / 3.0), "0.333333");
    EXPECT_EQ(ToText(int32_t(-12)), "-12");
}
