#include "Assets/ImageDecode.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

namespace KV
{

namespace
{
struct MemorySource
{
    const png_byte* data;
    std::size_t size;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > source->size - source->at)
        png_error(png, "truncated file");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// SFML's loader says nothing about harmless oddities (unknown chunks, bad ancillary CRCs), and
// a file libpng refuses goes on to SFML's loader, which tells why it fails in its own words.
void IgnoreWarning(png_structp, png_const_charp) {}
void QuietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// libpng reports errors by jumping back to the setjmp of its caller. These two functions hold
// that jump point and nothing that a jump could leave half-changed; what they fill lives in
// their caller.

// Reads the header and sets the conversions SFML's loader applies: palettes, grey and small
// depths expanded to 8-bit RGB, transparency chunks to alpha, an opaque alpha added where the
// file has none, 16-bit channels cut to their high byte, and no gamma or colour-space change.
bool ReadHeader(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // No texture here comes near this. A damaged header claiming more is not allocated here but
    // left to SFML's loader and its own limits.
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

} // namespace

bool DecodePng(const void* data, std::size_t size, sf::Image& picture)
{
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    MemorySource source{static_cast<const png_byte*>(data), size, 0};
    bool ok = false;
    if (info)
    {
        png_set_read_fn(png, &source, ReadFromMemory);
        if (ReadHeader(png, info))
        {
            const png_uint_32 width = png_get_image_width(png, info);
            const png_uint_32 height = png_get_image_height(png, info);
            if (width > 0 && height > 0 && png_get_rowbytes(png, info) == static_cast<png_size_t>(width) * 4)
            {
                try
                {
                    picture.create(width, height);
                }
                catch (const std::bad_alloc&)
                {
                    png_destroy_read_struct(&png, &info, nullptr);
                    return false;
                }
                // The picture's pixels are its own, contiguous, 4 bytes a pixel: decode into
                // them in place instead of decoding elsewhere and copying.
                auto* pixels = const_cast<sf::Uint8*>(picture.getPixelsPtr());
                std::vector<png_bytep> rows(height);
                for (png_uint_32 y = 0; y < height; ++y)
                    rows[y] = pixels + static_cast<std::size_t>(y) * width * 4;
                ok = ReadRows(png, rows.data());
            }
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ok;
}

bool DecodeImage(const void* data, std::size_t size, sf::Image& picture)
{
    if (DecodePng(data, size, picture))
        return true;
    // Other formats, and files libpng refuses, go to SFML's own loader (with its error message).
    return picture.loadFromMemory(data, size);
}

bool DecodeImage(sf::InputStream& stream, sf::Image& picture)
{
    const sf::Int64 size = stream.getSize();
    const sf::Int64 start = stream.tell();
    if (size <= 0 || start < 0 || start >= size)
        return picture.loadFromStream(stream);
    std::vector<char> bytes(static_cast<std::size_t>(size - start));
    if (stream.read(bytes.data(), static_cast<sf::Int64>(bytes.size())) !=
        static_cast<sf::Int64>(bytes.size()))
        return false;
    return DecodeImage(bytes.data(), bytes.size(), picture);
}

} // namespace KV
