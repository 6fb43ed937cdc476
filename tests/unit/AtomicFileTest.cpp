// Crash-safe writes: the fixed temporary name, what a failed write keeps, and the start-up
// removal of what interrupted writes left behind.
#include "Platform/AtomicFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <sys/stat.h>

using namespace KV;
using namespace KV::test;
namespace fs = boost::filesystem;

TEST(AtomicFile, WritesTheWholeTextAndLeavesNoTemporaryFile)
{
    ScratchDir dir;
    WriteFile("config.cfg", "old=1\n");
    ASSERT_TRUE(WriteFileAtomically("config.cfg", "new=2\n"));
    EXPECT_EQ(ReadFile("config.cfg"), "new=2\n");
    // A path into another folder works the same way.
    fs::create_directories("sub");
    ASSERT_TRUE(WriteFileAtomically("sub/savegame.kvs", std::string("KVS\0", 4)));
    EXPECT_EQ(ReadFile("sub/savegame.kvs"), std::string("KVS\0", 4));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2); // config.cfg, sub
    EXPECT_EQ(std::distance(fs::directory_iterator("sub"), fs::directory_iterator()), 1);
}

TEST(AtomicFile, ALeftoverOfAKilledWriteIsReplacedByTheNextWrite)
{
    ScratchDir dir;
    WriteFile("bindings.cfg.tmp", "half a fi");
    ASSERT_TRUE(WriteFileAtomically("bindings.cfg", "keyboard_swap=58\n"));
    EXPECT_EQ(ReadFile("bindings.cfg"), "keyboard_swap=58\n");
    EXPECT_FALSE(fs::exists("bindings.cfg.tmp"));
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile)
{
    ScratchDir dir;
    WriteFile("savegame.kvs", "progress");
    // The temporary name is taken by a folder: the write cannot even start.
    fs::create_directories(TemporaryNameFor("savegame.kvs"));
    EXPECT_FALSE(WriteFileAtomically("savegame.kvs", "other"));
    EXPECT_EQ(ReadFile("savegame.kvs"), "progress");
    // A folder that does not exist.
    EXPECT_FALSE(WriteFileAtomically("missing/savegame.kvs", "other"));
    EXPECT_FALSE(fs::exists("missing"));
}

TEST(AtomicFile, StartUpRemovesOnlyLeftoversOfTheNamedFiles)
{
    ScratchDir dir;
    const std::vector<std::string> leftovers = {"config.cfg.tmp", "config.cfg.tmp23571", "savegame.kvs.tmp",
                                                "bindings.cfg.tmp7"};
    const std::vector<std::string> kept = {"config.cfg",        "config.cfg.tmpx", "config.cfg.tmp12a",
                                           "other.cfg.tmp1",    "config.cfg.tm",   "xconfig.cfg.tmp",
                                           "savegame.kvs.tmp.1"};
    for (const std::string& name : leftovers)
        WriteFile(name, "x");
    for (const std::string& name : kept)
        WriteFile(name, "x");
    // A folder with a leftover's name is not a file the game wrote; it stays.
    fs::create_directories("bindings.cfg.tmp");

    std::ostringstream log;
    std::vector<std::string> removed =
        RemoveWriteLeftovers(".", {"config.cfg", "bindings.cfg", "savegame.kvs"}, log, "Core::Init() ");
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = leftovers;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const std::string& name : leftovers)
    {
        EXPECT_FALSE(fs::exists(name)) << name;
        EXPECT_NE(log.str().find("Core::Init() Removed the leftover of an interrupted write: " + name + "\n"),
                  std::string::npos)
            << log.str();
    }
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_TRUE(fs::is_directory("bindings.cfg.tmp"));

    // Nothing left: nothing logged. A folder that cannot be listed is no error either.
    std::ostringstream quiet;
    EXPECT_TRUE(RemoveWriteLeftovers(".", {"config.cfg"}, quiet, "").empty());
    EXPECT_TRUE(RemoveWriteLeftovers("no-such-folder", {"config.cfg"}, quiet, "").empty());
    EXPECT_EQ(quiet.str(), "");
}
