// The picture decoder must give exactly the pixels SFML's own loader gives, for every kind of
// PNG and for every picture the game ships, and must fail (not crash) on damaged files. The
// PNG cases call libpng's part alone: through DecodeImage, a file it got wrong enough to refuse
// would still pass, decoded by SFML's loader.
// sf::Image needs no display.
#include "Assets/ImageDecode.h"
#include "Assets/PakReader.h"
#include "TestSupport.h"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace KV;

namespace
{

void Append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

void AbortOnError(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "libpng could not write a test picture: %s\n", message);
    std::abort();
}

struct PngKind
{
    const char* name;
    int colourType;
    int depth;
    bool interlaced;
    bool transparentColour; // a tRNS chunk: palette alphas, or one grey/RGB value made clear
};

// A 13 x 7 picture of the given kind (odd sizes exercise the interlace passes and the packing of
// small depths), its samples a fixed pseudo-random pattern.
std::string WritePng(const PngKind& kind)
{
    const png_uint_32 width = 13, height = 7;
    std::string out;
    // Writing a test picture cannot fail short of a broken libpng: stop there, loudly.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, AbortOnError, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, width, height, kind.depth, kind.colourType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (kind.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        for (int i = 0; i < (1 << kind.depth); ++i)
        {
            palette.push_back({static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                               static_cast<png_byte>(i * 101)});
            alphas.push_back(static_cast<png_byte>(i * 53 + 7));
        }
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        if (kind.transparentColour)
            png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()) / 2, nullptr);
    }
    else if (kind.transparentColour)
    {
        // A value the pattern below produces, so some pixels turn clear.
        png_color_16 clear{};
        clear.gray = clear.red = clear.green = clear.blue = 0;
        png_set_tRNS(png, info, nullptr, 0, &clear);
    }
    png_write_info(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<std::vector<png_byte>> rows(height, std::vector<png_byte>(rowBytes));
    unsigned seed = 12345;
    for (auto& row : rows)
        for (png_byte& byte : row)
        {
            seed = seed * 1103515245u + 12345u;
            // Zeros now and then, to meet the transparent value.
            byte = (seed >> 24) % 5 == 0 ? 0 : static_cast<png_byte>(seed >> 16);
        }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void ExpectSamePixels(const sf::Image& expected, const sf::Image& actual, const std::string& what)
{
    ASSERT_EQ(expected.getSize(), actual.getSize()) << what;
    const size_t bytes = static_cast<size_t>(expected.getSize().x) * expected.getSize().y * 4;
    EXPECT_EQ(0, std::memcmp(expected.getPixelsPtr(), actual.getPixelsPtr(), bytes)) << what;
}

} // namespace

TEST(ImageDecode, EveryKindOfPngGivesSfmlsPixels)
{
    const PngKind kinds[] = {
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 4-bit, interlaced", PNG_COLOR_TYPE_GRAY, 4, true, false},
        {"grey 8-bit, clear value", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false, false},
        {"grey and alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey and alpha 16-bit, interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
        {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2, false, false},
        {"palette 8-bit with alphas", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette 4-bit with alphas, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
        {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB 8-bit, clear value", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGB 16-bit, interlaced", PNG_COLOR_TYPE_RGB, 16, true, false},
        {"RGBA 8-bit", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGBA 8-bit, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
    };
    for (const PngKind& kind : kinds)
    {
        const std::string file = WritePng(kind);
        ASSERT_FALSE(file.empty()) << kind.name;
        sf::Image expected, actual;
        ASSERT_TRUE(expected.loadFromMemory(file.data(), file.size())) << kind.name;
        ASSERT_TRUE(DecodePng(file.data(), file.size(), actual)) << kind.name;
        ExpectSamePixels(expected, actual, kind.name);
    }
}

TEST(ImageDecode, EveryShippedPictureGivesSfmlsPixels)
{
    PakReader pack;
    ASSERT_TRUE(pack.Open(test::BuiltDataDir() + "/textures.kpk"));
    std::vector<std::string> names;
    for (const auto& entry : pack.mDirectory)
        names.push_back(entry.first);
    ASSERT_GT(names.size(), 50u);
    for (const std::string& name : names)
    {
        ASSERT_TRUE(pack.OpenEntry(name)) << name;
        std::string bytes(static_cast<size_t>(pack.getSize()), '\0');
        ASSERT_EQ(pack.read(&bytes[0], pack.getSize()), pack.getSize()) << name;
        sf::Image expected, actual, streamed;
        ASSERT_TRUE(expected.loadFromMemory(bytes.data(), bytes.size())) << name;
        ASSERT_TRUE(DecodePng(bytes.data(), bytes.size(), actual)) << name;
        ExpectSamePixels(expected, actual, name);
        ASSERT_TRUE(pack.OpenEntry(name));
        ASSERT_TRUE(DecodeImage(pack, streamed)) << name;
        ExpectSamePixels(expected, streamed, name + " (from the pack's stream)");
    }
}

TEST(ImageDecode, DamagedFilesFailAndOtherFormatsStillLoad)
{
    const std::string good = WritePng({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false});
    // A header that claims a picture far larger than anything drawn, with a valid checksum.
    std::string huge = good;
    const unsigned char side[4] = {0x00, 0x10, 0x00, 0x00}; // 1,048,576
    std::memcpy(&huge[16], side, 4);
    std::memcpy(&huge[20], side, 4);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(&huge[12]), 17);
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xff);
    const struct
    {
        const char* name;
        std::string bytes;
    } broken[] = {
        {"cut inside the pixel data", good.substr(0, good.size() / 2)},
        {"cut inside the header", good.substr(0, 20)},
        {"signature only", good.substr(0, 8)},
        {"not a picture", "not an image at all"},
        {"empty", ""},
        {"a million pixels square", huge},
    };
    for (const auto& file : broken)
    {
        sf::Image picture;
        EXPECT_FALSE(DecodePng(file.bytes.data(), file.bytes.size(), picture)) << file.name;
        EXPECT_FALSE(DecodeImage(file.bytes.data(), file.bytes.size(), picture)) << file.name;
    }

    // Anything SFML reads besides PNG still loads, through SFML's loader.
    sf::Image original;
    original.create(5, 3, sf::Color(10, 20, 30, 255));
    original.setPixel(4, 2, sf::Color(200, 100, 50, 255));
    ASSERT_TRUE(original.saveToFile("picture.bmp"));
    const std::string bmp = test::ReadFile("picture.bmp");
    sf::Image decoded;
    ASSERT_TRUE(DecodeImage(bmp.data(), bmp.size(), decoded));
    ExpectSamePixels(original, decoded, "BMP");
}
