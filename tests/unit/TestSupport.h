#pragma once

#include "Effects/PlainTexture.h"

#include <SFML/Graphics/Image.hpp>
#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace KV
{
namespace test
{

// Runs a test in a fresh folder of its own: the game writes log.txt and its settings files
// into the working directory, and tests run in parallel.
class ScratchDir
{
public:
    ScratchDir()
    {
        namespace fs = boost::filesystem;
        mOld = fs::current_path();
        mPath = fs::temp_directory_path() / fs::unique_path("tilvan-test-%%%%-%%%%-%%%%");
        fs::create_directories(mPath);
        fs::current_path(mPath);
    }
    ~ScratchDir()
    {
        namespace fs = boost::filesystem;
        boost::system::error_code ec;
        fs::current_path(mOld, ec);
        fs::remove_all(mPath, ec);
    }
    const boost::filesystem::path& Path() const { return mPath; }

private:
    boost::filesystem::path mOld;
    boost::filesystem::path mPath;
};

// The built data/ folder and the source tree (an environment variable of the same name wins).
inline std::string BuiltDataDir()
{
    const char* dir = std::getenv("TILVAN_DATA_DIR");
    return dir ? std::string(dir) : std::string(TILVAN_TEST_DATA_DIR);
}

inline std::string SourceDir()
{
    const char* dir = std::getenv("TILVAN_SOURCE_DIR");
    return dir ? std::string(dir) : std::string(TILVAN_TEST_SOURCE_DIR);
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// How many pixels two pictures of the same size differ in; -1 when their sizes differ.
// Every level of alpha and a spread of colours, so that blending and filtering have work to do.
inline sf::Image TranslucentPicture()
{
    sf::Image image;
    image.create(64, 48);
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 64; ++x)
            image.setPixel(x, y,
                           sf::Color(static_cast<sf::Uint8>(x * 4), static_cast<sf::Uint8>(y * 5),
                                     static_cast<sf::Uint8>((x * y) % 256),
                                     static_cast<sf::Uint8>((x * 7 + y * 11) % 256)));
    return image;
}

// A 12 x 10 picture whose outermost texels are transparent, with a bright ring just inside
// them (any read of the wrong texels beyond a sprite of it shows) and, when `edge` asks for it,
// one opaque texel on its left edge.
inline sf::Image RingedPicture(bool edge)
{
    sf::Image image;
    image.create(12, 10, sf::Color::Transparent);
    for (unsigned int x = 1; x < 11; ++x)
        for (unsigned int y = 1; y < 9; ++y)
        {
            const bool ring = x == 1 || x == 10 || y == 1 || y == 8;
            image.setPixel(x, y, ring ? sf::Color(250, 240, 60, 255) : sf::Color(40, 120, 230, 150));
        }
    if (edge)
        image.setPixel(0, 4, sf::Color(250, 240, 60, 255));
    return image;
}

inline int DifferingPixels(const sf::Image& a, const sf::Image& b)
{
    if (a.getSize() != b.getSize())
        return -1;
    int differing = 0;
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x)
            differing += a.getPixel(x, y) != b.getPixel(x, y);
    return differing;
}

// The largest difference of any channel of any pixel (-1 for pictures of different sizes).
inline int LargestDifference(const sf::Image& a, const sf::Image& b)
{
    if (a.getSize() != b.getSize())
        return -1;
    int largest = 0;
    const sf::Uint8* p = a.getPixelsPtr();
    const sf::Uint8* q = b.getPixelsPtr();
    for (std::size_t i = 0, n = std::size_t(a.getSize().x) * a.getSize().y * 4; i < n; ++i)
        largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    return largest;
}

// Draws white sprites through the plain texture shader for one test (as under a software
// renderer), turned off again however the test ends.
struct PlainTextureOn
{
    PlainTextureOn() : on(PlainTexture::Enable()) {}
    ~PlainTextureOn() { PlainTexture::Disable(); }
    PlainTextureOn(const PlainTextureOn&) = delete;
    PlainTextureOn& operator=(const PlainTextureOn&) = delete;
    bool on;
};

} // namespace test
} // namespace KV
