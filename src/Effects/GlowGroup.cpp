#include "Effects/GlowGroup.h"

#include "Effects/SparseSprite.h"

#include <algorithm>
#include <string>

namespace KV
{

namespace
{
// Texture coordinates arrive as window pixels; each glow's own coordinates follow from its
// top-left corner and size. Outside its picture a glow adds nothing, as its quad would not
// have covered the pixel.
const char* const kGlowShader = R"(
uniform sampler2D glow0;
uniform sampler2D glow1;
uniform sampler2D glow2;
uniform sampler2D glow3;
uniform sampler2D glow4;
uniform vec2 corner0;
uniform vec2 corner1;
uniform vec2 corner2;
uniform vec2 corner3;
uniform vec2 corner4;
uniform vec2 size0;
uniform vec2 size1;
uniform vec2 size2;
uniform vec2 size3;
uniform vec2 size4;
uniform float alpha0;
uniform float alpha1;
uniform float alpha2;
uniform float alpha3;
uniform float alpha4;

vec3 glow(sampler2D tex, vec2 corner, vec2 size, float alpha, vec2 p)
{
    vec2 uv = (p - corner) / size;
    if (alpha <= 0.0 || uv.x < 0.0 || uv.y < 0.0 || uv.x >= 1.0 || uv.y >= 1.0)
        return vec3(0.0);
    vec4 c = texture2D(tex, uv);
    return c.rgb * (c.a * alpha);
}

void main()
{
    vec2 p = gl_TexCoord[0].xy;
    vec3 sum = glow(glow0, corner0, size0, alpha0, p) + glow(glow1, corner1, size1, alpha1, p) +
               glow(glow2, corner2, size2, alpha2, p) + glow(glow3, corner3, size3, alpha3, p) +
               glow(glow4, corner4, size4, alpha4, p);
    gl_FragColor = vec4(sum, 1.0);
}
)";
} // namespace

bool GlowGroup::Init()
{
    if (!mReady && sf::Shader::isAvailable())
        mReady = mShader.loadFromMemory(kGlowShader, sf::Shader::Fragment);
    return mReady;
}

void GlowGroup::Draw(sf::RenderTarget& target, const std::array<Glow, kGlows>& glows)
{
    if (!mReady)
    {
        for (const Glow& g : glows)
            if (g.sprite && g.alpha > 0)
            {
                sf::Sprite sprite = *g.sprite;
                sprite.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(g.alpha)));
                target.draw(sprite, sf::RenderStates(sf::BlendAdd));
            }
        return;
    }
    const sf::Vector2f view = target.getView().getSize();
    float left = view.x, top = view.y, right = 0.f, bottom = 0.f;
    for (int k = 0; k < kGlows; ++k)
    {
        const std::string n = std::to_string(k);
        const Glow& g = glows[static_cast<size_t>(k)];
        const sf::Texture* texture = g.sprite ? g.sprite->getTexture() : nullptr;
        const int alpha = texture ? std::max(0, std::min(255, g.alpha)) : 0;
        sf::Vector2f corner, size(1.f, 1.f);
        if (texture)
        {
            corner = g.sprite->getPosition() - g.sprite->getOrigin();
            size = sf::Vector2f(texture->getSize());
            mShader.setUniform("glow" + n, *texture);
        }
        mShader.setUniform("corner" + n, corner);
        mShader.setUniform("size" + n, size);
        mShader.setUniform("alpha" + n, alpha / 255.f);
        if (alpha > 0)
        {
            left = std::min(left, corner.x);
            top = std::min(top, corner.y);
            right = std::max(right, corner.x + size.x);
            bottom = std::max(bottom, corner.y + size.y);
        }
    }
    left = std::max(left, 0.f);
    top = std::max(top, 0.f);
    right = std::min(right, view.x);
    bottom = std::min(bottom, view.y);
    if (right <= left || bottom <= top)
        return;
    const sf::Vector2f corners[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (size_t i = 0; i < 4; ++i)
        mQuad[i] = sf::Vertex(corners[i], sf::Color::White, corners[i]);
    // Glows standing on whole pixels are read with nearest filtering: the same texels, a
    // quarter of the reads (see SparseSprite::DrawSharpWhenAligned).
    std::array<sf::Texture*, kGlows> sharpened{};
    for (int k = 0; k < kGlows; ++k)
    {
        const Glow& g = glows[static_cast<size_t>(k)];
        auto* texture = g.sprite ? const_cast<sf::Texture*>(g.sprite->getTexture()) : nullptr;
        if (texture && texture->isSmooth() && SparseSprite::TexelAligned(g.sprite->getTransform()))
        {
            texture->setSmooth(false);
            sharpened[static_cast<size_t>(k)] = texture;
        }
    }
    sf::RenderStates states(sf::BlendAdd);
    states.shader = &mShader;
    target.draw(mQuad, states);
    for (sf::Texture* texture : sharpened)
        if (texture)
            texture->setSmooth(true);
}

} // namespace KV
