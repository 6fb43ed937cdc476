#pragma once

#include <SFML/Graphics.hpp>

#include <array>

namespace KV
{

// Draws up to five additive glows that overlap (the arcade background's upper and lower
// groups) as one pass: a quad over the area they cover whose fragment shader sums what each
// glow would have added. Additive drawing only ever adds, so the sum is the same picture as
// drawing them one after another, for a fifth of the blended pixels; a software renderer pays
// for every blended pixel. Without shader support it draws the sprites one by one.
class GlowGroup
{
public:
    static constexpr int kGlows = 5;

    struct Glow
    {
        const sf::Sprite* sprite = nullptr; // texture, position and origin; scale must be 1
        int alpha = 255;                    // 0..255, as the sprite's colour would carry it
    };

    // Compiles the shader once; false when shaders are unavailable.
    bool Init();
    void Draw(sf::RenderTarget& target, const std::array<Glow, kGlows>& glows);

private:
    sf::Shader mShader;
    sf::VertexArray mQuad{sf::TriangleStrip, 4};
    bool mReady = false;
};

} // namespace KV
