#pragma once

#include <SFML/Graphics.hpp>

#include <array>
#include <cstddef>

namespace KV
{

// Runs a shader over a finished frame that reads the frame itself (the colour-split flash).
// The frame is not copied whole (4 MB at 1280 x 800, held for the rest of the stage): it is
// copied and redrawn a band of rows at a time through two small textures, each band with the
// rows the shader may reach above and below it. A band is copied before the band above it is
// redrawn, so every band reads the frame as it was. The textures are as wide as the frame, so
// the shader reads exactly the texels the whole copy would give it, edges clamped alike.
//
// The shader reads the texture `texture` and scales every shift it makes by the uniform vec2
// `frameToBand`: a shift given as a fraction of the frame becomes one of the band's texture.
class BandedScreenPass
{
public:
    // Bands of `bandRows` rows (more when the reach asks for it).
    explicit BandedScreenPass(unsigned int bandRows = 96) : mBandRows(bandRows) {}

    // Draws `shader` over every pixel of `target` from a copy of what it shows. `reach`: the
    // most rows above or below its own that the shader reads for a pixel. False when no
    // texture could be made (nothing was drawn).
    bool Apply(sf::RenderTarget& target, sf::Shader& shader, unsigned int reach);

    // Frees the textures; the next Apply makes them again.
    void Release();
    std::size_t HeldBytes() const;

private:
    unsigned int mBandRows;
    std::array<sf::Texture, 2> mBands;
};

} // namespace KV
