#pragma once

#include <SFML/Graphics/Image.hpp>
#include <SFML/System/InputStream.hpp>

#include <cstddef>

namespace KV
{

// Decodes a picture file (PNG, or any other format SFML reads) into `picture` as 8-bit RGBA,
// with the same pixels sf::Image::loadFromMemory gives. PNGs are decoded by libpng a row at a
// time straight into the picture's own pixels: SFML's loader holds about two more copies of
// the pixels while it works, which for our 1440 x 900 backdrop layers is 5 MB more at the
// moment a screen's pictures come back (where the game's memory peaks), and it decodes them
// at about half the speed. False when neither reader can decode the data; `picture` is then
// unspecified.
bool DecodeImage(const void* data, std::size_t size, sf::Image& picture);

// libpng's part alone: false for anything but a PNG libpng decodes, without trying SFML's loader.
bool DecodePng(const void* data, std::size_t size, sf::Image& picture);

// The same as DecodeImage for the rest of a stream (a pack entry), from its current position.
bool DecodeImage(sf::InputStream& stream, sf::Image& picture);

} // namespace KV
