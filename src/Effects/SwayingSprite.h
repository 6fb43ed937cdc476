#pragma once

#include "Effects/AlphaMask.h"

#include <SFML/Graphics.hpp>

#include <vector>

namespace KV
{

// A layer of plants swaying in a breeze: every texel row is pushed sideways, the top row by
// the whole amount and a row at height h (1 at the top, 0 at the bottom row) by h squared of
// it, so that the stems bend while the roots stay put. The picture is drawn as strips of rows
// over only their filled texels, each strip slanted by the shift at its top and bottom. A
// shader reading every pixel of the layer at a shifted place gives the same picture, but under
// a software renderer it costs a full shaded pass over the layer's whole area each frame;
// plain quads over the filled texels cost a fraction of that, and nothing needs to be cached.
class SwayingSprite
{
public:
    // Rows are drawn in strips of this many (see the source).
    static constexpr unsigned int kStripRows = 16;

    // Finds each strip's runs of filled texels (with the texel beside them and the rows above
    // and below, which bilinear filtering can reach at fractional positions).
    void Build(const AlphaMask& mask);
    bool IsBuilt() const { return mBuilt; }

    // Draws the sprite's texture with its position, origin, scale and colour; the content of
    // the top row moves left by `topShift` texels (right when negative). What would move in
    // from beyond the picture's edge stays empty, and what moves out past it is not drawn.
    void Draw(sf::RenderTarget& target, const sf::Sprite& sprite, float topShift,
              sf::RenderStates states = sf::RenderStates());

private:
    struct Run
    {
        unsigned int top, bottom, left, right; // texels [left, right) of rows [top, bottom)
    };
    void Place(float topShift, const sf::Color& colour);

    std::vector<Run> mRuns;
    sf::VertexArray mVertices{sf::Triangles};
    unsigned int mWidth = 0;
    unsigned int mHeight = 0;
    float mPlacedShift = 0.f;
    sf::Color mPlacedColour;
    bool mPlaced = false;
    bool mBuilt = false;
};

} // namespace KV
