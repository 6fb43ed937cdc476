// The pack builder and the game's reader agree on the format, corner cases included.
#include "Assets/PakReader.h"
#include "Assets/ShaderPakKey.h"

#include <boost/filesystem.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = boost::filesystem;

namespace
{

// Runs the real pack builder as a separate process, then checks its files both as raw bytes and
// through the reader the game uses. gtest builds a new fixture for each test, so each works in its
// own temporary folder that goes away with it. A test writes inputs with Write, runs Tool, then
// looks at the result with Read or ReadEntry.
struct ToolFixture : ::testing::Test
{
    fs::path dir = fs::temp_directory_path() / fs::unique_path("tilvan-pak-%%%%-%%%%");
    ToolFixture() { fs::create_directories(dir); }
    ~ToolFixture() override
    {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the test program.
        boost::system::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a caller passes the path on to the tool.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int Tool(const std::string& args) const
    {
        // args goes to the shell as it stands, so callers quote their own paths. Each run
        // overwrites tool.out and tool.err; read them before the next call.
        const std::string command = std::string("'") + TILVAN_PAK_TOOL + "' " + args + " >'" +
                                    Path("tool.out") + "' 2>'" + Path("tool.err") + "'";
        return std::system(command.c_str());
    }
    // The whole current entry in one request, as the shader loader reads it.
    static std::string ReadEntry(KV::PakReader& reader, const std::string& name)
    {
        // A marker instead of an empty string keeps a missing entry distinct from one of zero
        // bytes.
        if (!reader.OpenEntry(name))
            return "<missing>";
        std::string bytes(static_cast<size_t>(reader.getSize()), '\0');
        const sf::Int64 got = bytes.empty() ? 0 : reader.read(&bytes[0], reader.getSize());
        // Cutting to the count delivered makes a short read fail the caller's comparison instead
        // of passing as trailing zeros.
        bytes.resize(static_cast<size_t>(got));
        return bytes;
    }
};

std::string Binary(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
    {
        // Unsigned arithmetic wraps by definition, so a given length and seed yield the same bytes
        // on every run. The byte comes from bits 16 to 23 because the low bits of such a generator
        // repeat quickly.
        seed = seed * 1103515245u + 12345u;
        s[i] = static_cast<char>(seed >> 16);
    }
    return s;
}

} // namespace

TEST_F(ToolFixture, EmptyPackIsSevenBytesAndFindsNothing)
{
    ASSERT_EQ(Tool("create '" + Path("empty.kpk") + "'"), 0);
    // The explicit length 7 is needed because the literal would otherwise end at its first NUL.
    EXPECT_EQ(Read(Path("empty.kpk")), std::string("KPK\0\0\0\0", 7));
    KV::PakReader reader;
    ASSERT_TRUE(reader.Open(Path("empty.kpk")));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(reader.OpenEntry("fade.fx"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PakFile Error: File cannot be found: fade.fx\n");
}

TEST_F(ToolFixture, CornerCasesReadBackByteForByte)
{
    // 31 bytes is the longest name the builder accepts: the 32-byte field keeps one NUL at the
    // end.
    const std::string name31(31, 'n');
    const std::string first = Binary(1000, 1), second = Binary(777, 2), dup = Binary(50, 3);
    Write("a.bin", first);
    Write("b.bin", second);
    Write("dup.bin", dup);
    // Two records under D = 41 would be a bug in a builder that assumed D = 40 x records;
    // three records need D in 81..120, so 81 is the odd case here.
    ASSERT_EQ(Tool("create '" + Path("p.kpk") + "' --dir-length 81 '" + name31 + "=" + Path("a.bin") +
                   "' 'twice.png=" + Path("b.bin") + "' '" + name31 + "=" + Path("dup.bin") + "'"),
              0)
        << Read(Path("tool.err"));
    const std::string pack = Read(Path("p.kpk"));
    ASSERT_GE(pack.size(), 11u);
    EXPECT_EQ(pack.substr(0, 7), std::string("KPK\x51\0\0\0", 7));

    KV::PakReader reader;
    ASSERT_TRUE(reader.Open(Path("p.kpk")));
    EXPECT_EQ(reader.mRecords.size(), 3u);
    EXPECT_EQ(ReadEntry(reader, name31), first); // the first of the duplicate names wins
    EXPECT_EQ(ReadEntry(reader, "twice.png"), second);
    EXPECT_EQ(ReadEntry(reader, "twice.png"), second);

    // The tool's listing shows the shadowed record.
    ASSERT_EQ(Tool("list '" + Path("p.kpk") + "'"), 0);
    const std::string listing = Read(Path("tool.out"));
    // Data starts after the 7-byte header and three 40-byte records, at 127, although the header
    // says 81. The next entries follow at 127 + 1000 = 1127 and 1127 + 777 = 1904.
    EXPECT_NE(listing.find("1000\t127\t" + name31 + "\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("50\t1904\t" + name31 + "\t(shadowed by an earlier record)"), std::string::npos)
        << listing;
}

TEST_F(ToolFixture, DirectoryLengthFortyOneHoldsTwoRecords)
{
    Write("x", "first entry");
    Write("y", "second entry");
    // (41 + 39) / 40 gives 2, matching the two inputs; with 40 it gives 1 and the build is
    // refused.
    ASSERT_EQ(Tool("create '" + Path("p.kpk") + "' --dir-length 41 " + Path("x") + " " + Path("y")), 0);
    KV::PakReader reader;
    ASSERT_TRUE(reader.Open(Path("p.kpk")));
    EXPECT_EQ(ReadEntry(reader, "x"), "first entry");
    EXPECT_EQ(ReadEntry(reader, "y"), "second entry");
    // A D that does not cover the records given is refused rather than written wrong.
    EXPECT_NE(Tool("create '" + Path("q.kpk") + "' --dir-length 40 " + Path("x") + " " + Path("y")), 0);
    EXPECT_NE(Tool("create '" + Path("q.kpk") + "' " + std::string(32, 'l') + "=" + Path("x")), 0);
}

TEST_F(ToolFixture, ShaderKeyScramblesEachEntryFromItsFirstByteAndReadsBackTwice)
{
    const std::string fade = "uniform sampler2D texture;\nuniform float phase;\nvoid main() {}\n";
    const std::string other = Binary(45, 9);
    Write("fade.fx", fade);
    Write("other.fx", other);
    ASSERT_EQ(Tool("create '" + Path("s.kpk") + "' --shader-key " + Path("fade.fx") + " " + Path("other.fx")),
              0);
    const std::string pack = Read(Path("s.kpk"));
    const std::string key = KV::kShaderPakKey;
    // Stored bytes: plain XOR key[i % 20], i counted from each entry's own first byte.
    const size_t otherStart = 7 + 80 + fade.size();
    ASSERT_EQ(pack.size(), otherStart + other.size());
    for (size_t i = 0; i < other.size(); ++i)
        ASSERT_EQ(pack[otherStart + i], static_cast<char>(other[i] ^ key[i % key.size()])) << i;
    EXPECT_EQ(pack.find("uniform"), std::string::npos);

    KV::PakReader reader;
    ASSERT_TRUE(reader.Open(Path("s.kpk")));
    reader.SetKey(key);
    EXPECT_EQ(ReadEntry(reader, "fade.fx"), fade);
    // Reading again shows that reopening an entry restarts both its position and its key index.
    EXPECT_EQ(ReadEntry(reader, "fade.fx"), fade);
    EXPECT_EQ(ReadEntry(reader, "other.fx"), other);

    // extract goes through the same reader and gives the plain text.
    ASSERT_EQ(Tool("extract '" + Path("s.kpk") + "' fade.fx --shader-key"), 0);
    EXPECT_EQ(Read(Path("tool.out")), fade);
}

TEST_F(ToolFixture, FromDirPacksEveryFileInNameOrder)
{
    fs::create_directories(dir / "in");
    // Written in reverse name order, so creation order cannot pass for sorting.
    Write("in/b.png", "bbb");
    Write("in/a.png", "aa");
    fs::create_directories(dir / "in" / "sub"); // folders are not entries
    ASSERT_EQ(Tool("create '" + Path("d.kpk") + "' --from-dir '" + Path("in") + "'"), 0);
    KV::PakReader reader;
    ASSERT_TRUE(reader.Open(Path("d.kpk")));
    ASSERT_EQ(reader.mRecords.size(), 2u);
    EXPECT_EQ(reader.mRecords[0].mName, "a.png");
    EXPECT_EQ(reader.mRecords[1].mName, "b.png");
    EXPECT_EQ(ReadEntry(reader, "b.png"), "bbb");
}
