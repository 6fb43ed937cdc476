// The swaying layer's cache: the picture it keeps is exactly what the shader draws, it follows
// the shader's input one band at a time once the input has moved by a visible step, and it
// starts over after being released. Needs a display (render textures, shaders).
#include "Effects/ShadedLayerCache.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

using namespace KV;

namespace
{

// Reads the picture shifted sideways by `shift` (in texture widths), like a sway.
const char* const kShiftShader = R"(
uniform sampler2D texture;
uniform float shift;
void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    uv.x += shift;
    gl_FragColor = texture2D(texture, uv) * gl_Color;
}
)";

sf::Image Picture()
{
    sf::Image image;
    image.create(64, 256, sf::Color(0, 0, 0, 0));
    for (unsigned y = 0; y < 256; ++y)
        for (unsigned x = 8; x < 56; ++x)
            if ((x / 4 + y / 8) % 3 != 0)
                image.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x * 4), static_cast<sf::Uint8>(y),
                                               90, static_cast<sf::Uint8>(100 + x)));
    return image;
}

// What drawing the layer through the shader without blending gives, in the layer's texels.
sf::Image Direct(const sf::Texture& texture, SparseSprite& tiles, sf::Shader& shader, float value)
{
    sf::RenderTexture target;
    EXPECT_TRUE(target.create(texture.getSize().x, texture.getSize().y));
    target.clear(sf::Color::Transparent);
    shader.setUniform("shift", value);
    sf::RenderStates states(sf::BlendNone);
    states.shader = &shader;
    tiles.Draw(target, sf::Sprite(texture), states);
    target.display();
    return target.getTexture().copyToImage();
}

int Differing(const sf::Image& a, const sf::Image& b)
{
    if (a.getSize() != b.getSize())
        return -1;
    int differing = 0;
    for (unsigned y = 0; y < a.getSize().y; ++y)
        for (unsigned x = 0; x < a.getSize().x; ++x)
            differing += a.getPixel(x, y) != b.getPixel(x, y);
    return differing;
}

} // namespace

TEST(ShadedLayerCache, KeepsTheShaderOutputAndCatchesUpOneBandAtATime)
{
    if (!sf::Shader::isAvailable())
        GTEST_SKIP() << "no shader support";
    sf::Shader shader;
    ASSERT_TRUE(shader.loadFromMemory(kShiftShader, sf::Shader::Fragment));
    shader.setUniform("texture", sf::Shader::CurrentTexture);
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(Picture()));
    texture.setSmooth(true);
    SparseSprite tiles;
    tiles.Build(AlphaMask(Picture()), 32, 4, 1); // wide enough for the shift's reach

    ShadedLayerCache cache;
    cache.Configure(64.f, 0.5f, 4); // a shift of 1 moves 64 texels; redraw at half a texel
    EXPECT_EQ(cache.Texture(), nullptr);
    ASSERT_TRUE(cache.Refresh(texture, tiles, shader, "shift", 0.f));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 4u); // new: every band at once
    ASSERT_NE(cache.Texture(), nullptr);
    EXPECT_EQ(Differing(cache.Texture()->copyToImage(), Direct(texture, tiles, shader, 0.f)), 0);

    // Less than the visible step: nothing is drawn again.
    ASSERT_TRUE(cache.Refresh(texture, tiles, shader, "shift", 0.005f)); // 0.32 texels
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 0u);

    // A visible step: one band per refresh until all four have caught up, then none.
    const float moved = 0.03f; // 1.9 texels
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(cache.Refresh(texture, tiles, shader, "shift", moved));
        EXPECT_EQ(cache.BandsDrawnLastRefresh(), 1u) << "refresh " << i;
        if (i < 3)
        {
            EXPECT_GT(Differing(cache.Texture()->copyToImage(), Direct(texture, tiles, shader, moved)), 0);
        }
    }
    ASSERT_TRUE(cache.Refresh(texture, tiles, shader, "shift", moved));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 0u);
    EXPECT_EQ(Differing(cache.Texture()->copyToImage(), Direct(texture, tiles, shader, moved)), 0);

    // Released (the screen is hidden): gone, and filled whole again on the next refresh.
    cache.Release();
    EXPECT_EQ(cache.Texture(), nullptr);
    ASSERT_TRUE(cache.Refresh(texture, tiles, shader, "shift", -0.02f));
    EXPECT_EQ(cache.BandsDrawnLastRefresh(), 4u);
    EXPECT_EQ(Differing(cache.Texture()->copyToImage(), Direct(texture, tiles, shader, -0.02f)), 0);

    // An empty texture (a released picture) is refused: the caller draws the old way.
    EXPECT_FALSE(cache.Refresh(sf::Texture(), tiles, shader, "shift", 0.f));
}
