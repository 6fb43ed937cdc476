#pragma once

#include <SFML/Graphics.hpp>

#include <array>
#include <cstddef>
#include <functional>

namespace KV
{

// Runs a shader over a finished frame that reads the frame itself (the colour-split flash).
// The frame can be copied and redrawn a band of rows at a time through two small textures, each
// band with the rows the shader may reach above and below it, instead of through one copy of the
// whole frame (4 MB at 1280 x 800, held for the rest of the stage). A band is copied before the
// band above it is redrawn, so every band reads the frame as it was. The textures are as wide as
// the frame, so the shader reads exactly the texels the whole copy would give it, edges clamped
// alike. The game copies the frame whole: every band's copy makes a software renderer finish all
// it was given first, and one copy is faster than many by about 2 ms a frame there.
//
// The shader reads the texture `texture` and scales every shift it makes by the uniform vec2
// `frameToBand`: a shift given as a fraction of the frame becomes one of the band's texture.
class BandedScreenPass
{
public:
    // Bands of `bandRows` rows (more when the reach asks for it); kWholeFrame copies the frame
    // in one band.
    static constexpr unsigned int kWholeFrame = ~0u;
    explicit BandedScreenPass(unsigned int bandRows = kWholeFrame) : mBandRows(bandRows) {}

    // Draws `shader` over every pixel of `target` from a copy of what it shows. `reach`: the
    // most rows above or below its own that the shader reads for a pixel. False when no
    // texture could be made (nothing was drawn).
    bool Apply(sf::RenderTarget& target, sf::Shader& shader, unsigned int reach);
    // What the colour-split shader gives, without it: every pixel of `target` takes its red,
    // green and blue from the frame `shifts[0]`, `[1]` and `[2]` texels away (in the copy's
    // texture space, as the shader adds them; nearest texels, edges clamped). Drawn as three
    // plain copies of each band, each writing one channel only, which Mesa's software renderer
    // takes on its fast path for rectangles (see LinearPath): a fraction of the cost of a shader
    // reading three texels for every pixel. The frame keeps its alpha (the game's frames are
    // opaque, where the shader's largest of the three alphas is the same). False, drawing
    // nothing, where the colour mask cannot be set.
    bool ApplyChannelShifts(sf::RenderTarget& target, const std::array<sf::Vector2f, 3>& shifts,
                            unsigned int reach);

    // Frees the textures; the next Apply makes them again.
    void Release();
    std::size_t HeldBytes() const;

private:
    // Copies the frame band by band and hands each band's sprite (placed over its rows) to
    // `draw`, with the way a shift up the frame goes in the band's texture: 1 where that is up
    // its rows as GL counts them, -1 where it is down; false when no texture could be made.
    bool Run(sf::RenderTarget& target, unsigned int reach,
             const std::function<void(const sf::Sprite&, float up)>& draw);

    unsigned int mBandRows;
    std::array<sf::Texture, 2> mBands;
};

} // namespace KV
