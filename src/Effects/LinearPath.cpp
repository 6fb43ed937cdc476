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

bool LinearPath::WriteRows(const sf::Texture& texture, unsigned int top, unsigned int width,
                           unsigned int rows, bool bgra, const void* texels)
{
    const GlCalls& gl = GlCalls::Get();
    if (!gl.bindTexture || !gl.getInteger || !gl.texSubImage)
        return false;
    int bound = 0;
    gl.getInteger(GlCalls::kTextureBinding2D, &bound);
    gl.bindTexture(GlCalls::kTexture2D, texture.getNativeHandle());
    gl.texSubImage(GlCalls::kTexture2D, 0, 0, static_cast<int>(top), static_cast<int>(width),
                   static_cast<int>(rows), bgra ? GlCalls::kBgra : static_cast<unsigned int>(GlCalls::kRgba),
                   GlCalls::kUnsignedByte, texels);
    gl.bindTexture(GlCalls::kTexture2D, static_cast<unsigned int>(bound));
    return true;
}

void LinearPath::Enable(bool on)
{
    gOn = on;
}

bool LinearPath::Enabled()
{
    return gOn;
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
    const auto at = Corners(0.f, 0.f, w, h);
    const auto texels = Corners(left, top, right, bottom);
    sf::VertexArray quad(sf::Triangles);
    for (size_t i = 0; i < at.size(); ++i)
        quad.append(sf::Vertex(at[i], sprite.getColor(), texels[i]));
    return quad;
}

std::array<sf::Vector2f, 6> LinearPath::Corners(float left, float top, float right, float bottom)
{
    return {{{left, top}, {right, top}, {right, bottom}, {left, top}, {right, bottom}, {left, bottom}}};
}

void LinearPath::FillRect(sf::RenderTarget& target, const sf::FloatRect& area, const sf::Color& colour,
                          const sf::RenderStates& states)
{
    sf::VertexArray quad(sf::Triangles);
    for (const sf::Vector2f& at :
         Corners(area.left, area.top, area.left + area.width, area.top + area.height))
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
