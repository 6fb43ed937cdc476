#include "Effects/PlainTexture.h"

#include <memory>

namespace KV
{

namespace
{
// The texel as it is: what the fixed pipeline gives for a white vertex colour.
const char* const kPlainShader = R"(
uniform sampler2D texture;

void main()
{
    gl_FragColor = texture2D(texture, gl_TexCoord[0].xy);
}
)";

// The texel times the vertex colour: what the fixed pipeline gives for any colour. Mesa's
// software renderer runs a shader on its fast path for rectangles only when the input its
// texture is read at comes first, and gl_Color always comes before gl_TexCoord: so the colour
// reaches the fragment shader as a varying of its own, which comes after. The position is
// transformed as the fixed pipeline transforms it (ftransform), the texture coordinates by
// the texture matrix, as ever.
const char* const kModulatedVertex = R"(
varying vec4 tint;

void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    tint = gl_Color;
}
)";

// The same with texture coordinates taken as they are, from 0 to 1 (see ModulatedNormalized).
const char* const kNormalizedVertex = R"(
varying vec4 tint;

void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_MultiTexCoord0;
    tint = gl_Color;
}
)";

const char* const kModulatedFragment = R"(
uniform sampler2D texture;
varying vec4 tint;

void main()
{
    gl_FragColor = texture2D(texture, gl_TexCoord[0].xy) * tint;
}
)";

std::unique_ptr<sf::Shader> gShader;
std::unique_ptr<sf::Shader> gModulated;
std::unique_ptr<sf::Shader> gNormalized;

std::unique_ptr<sf::Shader> Compile(const char* source, const char* vertex = nullptr)
{
    auto shader = std::make_unique<sf::Shader>();
    if (vertex ? !shader->loadFromMemory(vertex, source)
               : !shader->loadFromMemory(source, sf::Shader::Fragment))
        return nullptr;
    shader->setUniform("texture", sf::Shader::CurrentTexture);
    return shader;
}
} // namespace

bool PlainTexture::Enable()
{
    if (gShader)
        return true;
    if (!sf::Shader::isAvailable())
        return false;
    auto plain = Compile(kPlainShader);
    auto modulated = Compile(kModulatedFragment, kModulatedVertex);
    auto normalized = Compile(kModulatedFragment, kNormalizedVertex);
    if (!plain || !modulated || !normalized)
        return false;
    gShader = std::move(plain);
    gModulated = std::move(modulated);
    gNormalized = std::move(normalized);
    return true;
}

void PlainTexture::Disable()
{
    gShader.reset();
    gModulated.reset();
    gNormalized.reset();
}

const sf::Shader* PlainTexture::Modulated()
{
    return gModulated.get();
}

const sf::Shader* PlainTexture::ModulatedNormalized()
{
    return gNormalized.get();
}

void PlainTexture::Apply(sf::RenderStates& states, const sf::Texture* texture, const sf::Color& colour,
                         bool onTexelCentres)
{
    if (!gShader || !texture || states.shader)
        return;
    if (colour == sf::Color::White)
        states.shader = gShader.get();
    else
        ApplyModulated(states, texture, onTexelCentres);
}

void PlainTexture::ApplyModulated(sf::RenderStates& states, const sf::Texture* texture, bool onTexelCentres)
{
    // A texture read texel by texel (no smoothing) between texel centres can land exactly on the
    // edge between two texels; the fixed pipeline and the shader then pick different ones now
    // and then (a moving row of small shapes showed it, a pixel over). Such draws keep the fixed
    // pipeline; smoothed ones, and unsmoothed ones on texel centres, give the same pixels.
    if (gModulated && texture && !states.shader && (onTexelCentres || texture->isSmooth()))
        states.shader = gModulated.get();
}

} // namespace KV
