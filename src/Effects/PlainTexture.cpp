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

std::unique_ptr<sf::Shader> gShader;
} // namespace

bool PlainTexture::Enable()
{
    if (gShader)
        return true;
    if (!sf::Shader::isAvailable())
        return false;
    auto shader = std::make_unique<sf::Shader>();
    if (!shader->loadFromMemory(kPlainShader, sf::Shader::Fragment))
        return false;
    shader->setUniform("texture", sf::Shader::CurrentTexture);
    gShader = std::move(shader);
    return true;
}

void PlainTexture::Disable()
{
    gShader.reset();
}

void PlainTexture::Apply(sf::RenderStates& states, const sf::Texture* texture, const sf::Color& colour)
{
    if (gShader && texture && !states.shader && colour == sf::Color::White)
        states.shader = gShader.get();
}

} // namespace KV
