#pragma once

#include <SFML/Graphics.hpp>

#include <vector>

namespace KV
{

// How much of what lies below a translucent picture still shows through it, sampled every few
// texels: 1 - alpha / 255. Drawing a picture over light that was added below it scales that
// light by this much, so additive sprites can be drawn after the picture instead (dimmed by the
// share at their corners) and the picture kept with the still layers beneath them. Good for
// pictures whose alpha changes smoothly (the vignette): between samples it is interpolated.
class ShadeMap
{
public:
    // Samples the picture's alpha every `step` texels, its last row and column included.
    void Build(const sf::Image& picture, unsigned int step = 16);
    bool IsBuilt() const { return !mSamples.empty(); }
    // The picture's size in texels; 0 x 0 when unbuilt.
    sf::Vector2u Size() const { return sf::Vector2u(mSize); }
    // The share of light let through at `texel` (in the picture's texels), interpolated
    // between samples; outside the picture, that of its nearest edge (a sprite reaching past
    // the picture is shaded smoothly up to it); 1 when unbuilt.
    float LightAt(const sf::Vector2f& texel) const;

private:
    std::vector<sf::Uint8> mSamples; // the alpha, row after row, mColumns x mRows
    unsigned int mColumns = 0;
    unsigned int mRows = 0;
    float mStep = 1.f;
    sf::Vector2f mSize;
};

} // namespace KV
