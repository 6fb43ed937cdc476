#pragma once

#include "Effects/SparseSprite.h"

#include <SFML/Graphics.hpp>

#include <memory>
#include <vector>

namespace KV
{

// Keeps a big layer's shader output (the swaying plants) in a texture of its own, so that a
// frame draws it as a plain picture instead of running the shader over every covered pixel.
// The shader's one input (a slowly moving value) changes the picture by fractions of a pixel
// from frame to frame: the texture is refreshed in horizontal bands, at most one band a frame,
// and only where the value has moved by a visible step since the band was last drawn. Every
// band is filled at once when the texture is new. With the value standing still the cached
// picture is the shader's own, texel for texel.
class ShadedLayerCache
{
public:
    // `pixelsPerUnit`: how far (in texels) the picture moves, at most, when the value changes
    // by 1; `visibleStep`: the movement (in texels) a band may fall behind before it is redrawn.
    void Configure(float pixelsPerUnit, float visibleStep, unsigned int bands = 6);

    // Brings the cached picture up to `value`: the layer's tiles drawn through `shader` (whose
    // `uniform` is set to the value) into the texture without blending, so that it holds the
    // shader's output colour and alpha as they are. False when no texture could be made; the
    // caller then draws with the shader directly.
    bool Refresh(const sf::Texture& layer, SparseSprite& tiles, sf::Shader& shader,
                 const char* uniform, float value);

    // The cached picture in the layer's own texel coordinates (same size, same origin).
    const sf::Texture* Texture() const;

    // Frees the texture (the screen is hidden); the next Refresh fills it anew.
    void Release();

    // How many bands the last Refresh redrew (for tests and the frame-time run).
    unsigned int BandsDrawnLastRefresh() const { return mBandsDrawn; }

private:
    void DrawBand(const sf::Texture& layer, SparseSprite& tiles, sf::Shader& shader,
                  const char* uniform, float value, unsigned int band);

    std::unique_ptr<sf::RenderTexture> mTarget;
    std::vector<float> mBandValues;
    std::vector<bool> mBandFilled;
    sf::Vector2u mSize;
    float mPixelsPerUnit = 1.f;
    float mVisibleStep = 0.25f;
    unsigned int mBands = 6;
    unsigned int mBandsDrawn = 0;
};

} // namespace KV
