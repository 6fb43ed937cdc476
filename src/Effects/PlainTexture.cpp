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

// The texel times the vertex colour: what the fixed pipeline gives for any colour. Both
// shaders are of the one form (a texture read, at most one product) that Mesa's software
// renderer can run on its fast path for rectangles (see LinearPath); its fixed pipeline's own
// program is not.
const char* const kModulatedShader = R"(
uniform sampler2D texture;

void main()
{
    gl_FragColor = texture2D(texture, gl_TexCoord[0].xy) * gl_Color;
}
)";

std::unique_ptr<sf::Shader> gShader;
std::unique_ptr<sf::Shader> gModulated;

std::unique_ptr<sf::Shader> Compile(const char* source)
{
    auto shader = std::make_unique<sf::Shader>();
    if (!shader->loadFromMemory(source, sf::Shader::Fragment))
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
    auto modulated = Compile(kModulatedShader);
    if (!plain || !modulated)
        return false;
    gShader = std::move(plain);
    gModulated = std::move(modulated);
    return true;
}

void PlainTexture::Disable()
{
    gShader.reset();
    gModulated.reset();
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
