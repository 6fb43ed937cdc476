// The pack reader on hand-made packs: the format's corner cases, and damaged packs that must
// fail with the reader's messages instead of crashing, over-allocating or leaking bytes.
#include "Assets/PakReader.h"
#include "PakReaderTestPack.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KV;

namespace
{

using test::MakePak;
using test::U32;

std::string Record(uint32_t size, uint32_t offset, const std::string& name)
{
    return test::PakRecord(size, offset, name);
}

struct PakFixture : ::testing::Test
{
    test::ScratchDir dir;
    PakReader reader;

    // Opens the bytes as a pack, with standard output captured into `out`.
    bool OpenBytes(const std::string& bytes, std::string* out = nullptr)
    {
        test::WriteFile("p.kpk", bytes);
        testing::internal::CaptureStdout();
        const bool ok = reader.Open("p.kpk");
        const std::string printed = testing::internal::GetCapturedStdout();
        if (out)
            *out = printed;
        return ok;
    }
    std::string OpenEntryOutput(const std::string& name, bool* ok)
    {
        testing::internal::CaptureStdout();
        *ok = reader.OpenEntry(name);
        return testing::internal::GetCapturedStdout();
    }
    std::string ReadAll(sf::Int64 request)
    {
        std::string buffer(static_cast<size_t>(request), '\0');
        const sf::Int64 got = reader.read(&buffer[0], request);
        buffer.resize(static_cast<size_t>(std::max<sf::Int64>(got, 0)));
        return buffer;
    }
};

} // namespace

TEST_F(PakFixture, SevenBytePackIsAnEmptyDirectory)
{
    ASSERT_TRUE(OpenBytes(std::string("KPK\0\0\0\0", 7)));
    EXPECT_TRUE(reader.mDirectory.empty());
    bool ok = true;
    EXPECT_EQ(OpenEntryOutput("menulogo.png", &ok), "PakFile Error: File cannot be found: menulogo.png\n");
    EXPECT_FALSE(ok);
}

TEST_F(PakFixture, RecordCountIsDirectoryLengthRoundedUpToForty)
{
    // D = 40 reads one record, D = 41 two; the data follows the records actually read.
    for (uint32_t d : {40u, 41u, 79u, 80u})
    {
        const uint32_t records = (d + 39) / 40;
        std::string directory;
        std::string data;
        for (uint32_t r = 0; r < 2; ++r)
            directory += Record(1, 7 + 80 + r, "e" + std::to_string(r));
        const std::string bytes = "KPK" + U32(d) + directory + "AB";
        ASSERT_TRUE(OpenBytes(bytes)) << d;
        EXPECT_EQ(reader.mDirectory.size(), records) << d;
        bool ok = false;
        OpenEntryOutput("e0", &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(ReadAll(10), "A") << d;
    }
}

TEST_F(PakFixture, FirstRecordOfANameWinsAndNamesAreExact)
{
    const std::string name31(31, 'x');
    std::string directory = Record(3, 0, name31) + Record(3, 0, name31) +
                            Record(3, 0, std::string("fade.fx\0garbage after the zero", 30)) +
                            Record(3, 0, "Fade.fx");
    std::string bytes = "KPK" + U32(160) + directory;
    const uint32_t base = static_cast<uint32_t>(bytes.size());
    bytes += "onetwothrFOU";
    // Patch the offsets now that the data's place is known.
    const uint32_t offsets[] = {base, base + 3, base + 6, base + 9};
    for (int r = 0; r < 4; ++r)
        bytes.replace(7 + 40 * r + 4, 4, U32(offsets[r]));
    ASSERT_TRUE(OpenBytes(bytes));
    bool ok = false;
    OpenEntryOutput(name31, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadAll(3), "one");
    OpenEntryOutput("fade.fx", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadAll(3), "thr");
    OpenEntryOutput("Fade.fx", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadAll(3), "FOU");
    EXPECT_EQ(OpenEntryOutput("fade.f", &ok), "PakFile Error: File cannot be found: fade.f\n");
    EXPECT_FALSE(ok);
}

TEST_F(PakFixture, DamagedPacksFailWithTheReadersMessages)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* openOutput;
        const char* entryOutput;
    } cases[] = {
        {"lower-case magic", MakePak({{"a", "x"}}).replace(0, 3, "kpk"),
         "Invalid PakFile: Format not detected\n", "PakFile Error: File cannot be found: a\n"},
        {"empty file", "", "Invalid PakFile: Format not detected\n",
         "PakFile Error: File cannot be found: a\n"},
        {"two bytes", "KP", "Invalid PakFile: Format not detected\n",
         "PakFile Error: File cannot be found: a\n"},
        {"header cut inside D", std::string("KPK\x28\0", 5), "",
         "PakFile Error: PakFile not opened or assigned.\n"},
        {"directory past the end", "KPK" + U32(80) + Record(1, 0, "a"), "",
         "PakFile Error: PakFile not opened or assigned.\n"},
        {"D = 41 but one record", "KPK" + U32(41) + Record(1, 0, "a") + "zzzz", "",
         "PakFile Error: PakFile not opened or assigned.\n"},
        {"huge D", "KPK" + U32(0xFFFFFFFFu) + Record(1, 47, "a") + "x", "",
         "PakFile Error: PakFile not opened or assigned.\n"},
    };
    for (const Case& c : cases)
    {
        std::string printed;
        EXPECT_FALSE(OpenBytes(c.bytes, &printed)) << c.what;
        EXPECT_EQ(printed, c.openOutput) << c.what;
        EXPECT_TRUE(reader.mDirectory.empty()) << c.what;
        bool ok = true;
        EXPECT_EQ(OpenEntryOutput("a", &ok), c.entryOutput) << c.what;
        EXPECT_FALSE(ok) << c.what;
    }
}

TEST_F(PakFixture, MissingPackAndReaderWithoutFile)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.Open(""));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ""); // no path: no message
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.Open("no/such.kpk"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PakFile Error: Opening PakFile failed!\n");
    char buffer[4];
    testing::internal::CaptureStdout();
    EXPECT_EQ(reader.read(buffer, 4), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PakFile Error: PakFile not opened or assigned.\n");
}

TEST_F(PakFixture, ReadsStopAtTheEndOfTheCurrentEntry)
{
    ASSERT_TRUE(OpenBytes(MakePak({{"a.png", "first"}, {"b.png", "SECOND"}})));
    bool ok = false;
    OpenEntryOutput("a.png", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(reader.getSize(), 5);
    EXPECT_EQ(reader.tell(), 0);
    EXPECT_EQ(ReadAll(3), "fir");
    EXPECT_EQ(reader.tell(), 3);
    EXPECT_EQ(ReadAll(100), "st"); // not "stSECOND"
    EXPECT_EQ(ReadAll(100), "");
    EXPECT_EQ(reader.seek(0), 0);
    EXPECT_EQ(ReadAll(100), "first");
    EXPECT_EQ(reader.seek(1000), 5); // seeking past the end parks at the end
    EXPECT_EQ(reader.seek(-1), -1);
    // The last entry runs into the end of the file; reading on afterwards keeps working.
    OpenEntryOutput("b.png", &ok);
    EXPECT_EQ(ReadAll(100), "SECOND");
    OpenEntryOutput("a.png", &ok);
    EXPECT_EQ(ReadAll(100), "first");
}

TEST_F(PakFixture, EntriesClaimingBytesBeyondTheFileAreCutToWhatIsThere)
{
    // A size of 4 GiB - 1 must not make a loader that sizes its buffer by getSize() allocate it.
    std::string bytes =
        "KPK" + U32(80) + Record(0xFFFFFFFFu, 87, "big") + Record(10, 0xFFFFFF00u, "far") + "abc";
    ASSERT_TRUE(OpenBytes(bytes));
    bool ok = false;
    OpenEntryOutput("big", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(reader.getSize(), 3);
    EXPECT_EQ(ReadAll(1 << 20), "abc");
    OpenEntryOutput("far", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(reader.getSize(), 0);
    EXPECT_EQ(ReadAll(16), "");
}

TEST_F(PakFixture, ScrambledEntriesRestartTheKeyAtEveryRequest)
{
    const std::string key = "testKey0123456789abc"; // any key works; not the game's
    const std::string text = "uniform sampler2D texture; // longer than the twenty-byte key";
    ASSERT_TRUE(OpenBytes(MakePak({{"pad.fx", "zz"}, {"fade.fx", text}}, key)));
    reader.SetKey(key);
    bool ok = false;
    for (int pass = 0; pass < 2; ++pass) // the same bytes both times
    {
        OpenEntryOutput("fade.fx", &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ReadAll(reader.getSize()), text);
    }
    // A second request inside the entry starts at key index 0 again, so it does not yield the
    // plain text: the game reads each shader in one request for this reason.
    OpenEntryOutput("fade.fx", &ok);
    EXPECT_EQ(ReadAll(5), text.substr(0, 5));
    const std::string second = ReadAll(5);
    std::string expected;
    for (size_t i = 0; i < 5; ++i)
        expected.push_back(static_cast<char>(text[5 + i] ^ key[(5 + i) % 20] ^ key[i]));
    EXPECT_EQ(second, expected);
}
