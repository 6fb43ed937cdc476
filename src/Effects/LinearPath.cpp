#include "Effects/LinearPath.h"

#include "Effects/GlCalls.h"
#include "Effects/OpaqueDraw.h"

#include <cstdlib>

namespace KV
{

namespace
{
bool gOn = false;

// Gives the texture new, empty storage of its size as BGRA. The internal format is the unsized
// GL_RGBA on purpose: for a sized one (SFML asks for GL_RGBA8) Mesa always picks RGBA storage,
// for an unsized one the storage that matches the pixels handed over, here BGRA.
bool StoreAsBgra(const sf::Texture& texture)
{
    if (sf::Context::getActiveContextId() == 0)
        return false;
    const GlCalls& gl = GlCalls::Get();
    if (!gl.bindTexture || !gl.getInteger || !gl.texImage)
        return false;
    const sf::Vector2u size = texture.getSize();
    int bound = 0;
    gl.getInteger(GlCalls::kTextureBinding2D, &bound);
    gl.bindTexture(GlCalls::kTexture2D, texture.getNativeHandle());
    gl.texImage(GlCalls::kTexture2D, 0, GlCalls::kRgba, static_cast<int>(size.x), static_cast<int>(size.y), 0,
                GlCalls::kBgra, GlCalls::kUnsignedByte, nullptr);
    gl.bindTexture(GlCalls::kTexture2D, static_cast<unsigned int>(bound));
    return true;
}
} // namespace

void LinearPath::Enable(bool on)
{
    gOn = on;
}

bool LinearPath::Load(sf::Texture& texture, const sf::Image& image)
{
    const sf::Vector2u size = image.getSize();
    if (!gOn || size.x == 0 || size.y == 0)
        return texture.loadFromImage(image);
    if (!texture.create(size.x, size.y))
        return false;
    if (!StoreAsBgra(texture))
        return texture.loadFromImage(image);
    texture.update(image);
    return true;
}

bool LinearPath::Prepare(sf::RenderTexture& target)
{
    if (!gOn || !target.setActive(true))
        return false;
    return StoreAsBgra(target.getTexture());
}

bool LinearPath::PrepareTexture(sf::Texture& texture)
{
    if (!gOn || texture.getSize().x == 0 || texture.getSize().y == 0)
        return false;
    return StoreAsBgra(texture);
}

sf::VertexArray LinearPath::Quad(const sf::Sprite& sprite)
{
    // What sf::Sprite places, corner for corner (a flipped rectangle reads its texels backwards).
    const sf::IntRect r = sprite.getTextureRect();
    const float w = static_cast<float>(std::abs(r.width)), h = static_cast<float>(std::abs(r.height));
    const float left = static_cast<float>(r.left), right = left + static_cast<float>(r.width);
    const float top = static_cast<float>(r.top), bottom = top + static_cast<float>(r.height);
    const sf::Color c = sprite.getColor();
    // Two triangles sharing a diagonal, which the renderer joins back into the rectangle.
    sf::VertexArray quad(sf::Triangles);
    for (const sf::Vertex& v :
         {sf::Vertex({0.f, 0.f}, c, {left, top}), sf::Vertex({w, 0.f}, c, {right, top}),
          sf::Vertex({w, h}, c, {right, bottom}), sf::Vertex({0.f, 0.f}, c, {left, top}),
          sf::Vertex({w, h}, c, {right, bottom}), sf::Vertex({0.f, h}, c, {left, bottom})})
        quad.append(v);
    return quad;
}

void LinearPath::FillRect(sf::RenderTarget& target, const sf::FloatRect& area, const sf::Color& colour,
                          const sf::RenderStates& states)
{
    const float l = area.left, t = area.top, r = area.left + area.width, b = area.top + area.height;
    sf::VertexArray quad(sf::Triangles);
    for (const sf::Vector2f& at : {sf::Vector2f(l, t), sf::Vector2f(r, t), sf::Vector2f(r, b),
                                   sf::Vector2f(l, t), sf::Vector2f(r, b), sf::Vector2f(l, b)})
        quad.append(sf::Vertex(at, colour));
    sf::RenderStates untextured = states;
    untextured.texture = nullptr;
    OpaqueDraw::Draw(target, quad, untextured);
}

void LinearPath::DrawSprite(sf::RenderTarget& target, const sf::Sprite& sprite, sf::RenderStates states)
{
    if (!sprite.getTexture())
        return;
    states.transform *= sprite.getTransform();
    states.texture = sprite.getTexture();
    OpaqueDraw::Draw(target, Quad(sprite), states);
}

} // namespace KV
