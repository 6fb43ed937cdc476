#pragma once

#include "Effects/SparseSprite.h"

#include <SFML/Graphics.hpp>

#include <vector>

namespace KV
{

// A picture kept as only its filled rectangles (see TileLayout), packed side by side into a
// smaller texture. Pictures drawn only through their tiles (the backdrops' layers, the HUD, the
// vignette) are mostly empty, and a software renderer keeps every decoded texel in memory.
// Each rectangle is stored with a border of one texel from around it in the picture (the
// picture's edge texel repeated where the picture ends, as clamping would read it), so that
// filtering at a rectangle's edge reads the same texels it would read in the whole picture.
class TileAtlas
{
public:
    // Places the layout's rectangles; false when the packed texture would not be smaller than
    // the picture (a picture filled nearly everywhere is stored whole).
    bool Pack(const TileLayout& layout);
    // The packed texture's pixels from the picture's; with `premultiplied`, each texel's colour
    // multiplied by its alpha (see SparseSprite::Premultiply).
    sf::Image Compose(const sf::Image& picture, const TileLayout& layout, bool premultiplied = false) const;

    sf::Vector2u Size() const { return mSize; }
    // Per rectangle: where its texels sit in the packed texture minus where they sit in the
    // picture.
    const std::vector<sf::Vector2i>& Shifts() const { return mShifts; }

private:
    sf::Vector2u mSize;
    std::vector<sf::Vector2i> mShifts;
};

} // namespace KV
