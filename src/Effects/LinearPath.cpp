#include "Effects/LinearPath.h"

#include "Effects/GlCalls.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"
#include "Effects/WideLoops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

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
// Six corners of a draw read as a rectangle: its sides, and each corner's texture coordinates
// by side ([left/right][top/bottom]). `upright`: every corner lies on the sides, all of one
// colour, with one texture coordinate a corner; `follows`: the coordinates also follow the
// sides, across by column and down by row (a sprite's mapping, not a turned one's).
struct Rectangle
{
    float x0, y0, x1, y1;
    sf::Vector2f texels[2][2];
    bool upright;
    bool follows;
};

// The sides alone (x0, y0, x1, y1 of a Rectangle), for a quick look at where six corners lie.
Rectangle ReadSides(const sf::VertexArray& vertices, std::size_t first)
{
    Rectangle r{};
    r.x0 = r.x1 = vertices[first].position.x;
    r.y0 = r.y1 = vertices[first].position.y;
    for (std::size_t k = first + 1; k < first + 6; ++k)
    {
        r.x0 = std::min(r.x0, vertices[k].position.x);
        r.x1 = std::max(r.x1, vertices[k].position.x);
        r.y0 = std::min(r.y0, vertices[k].position.y);
        r.y1 = std::max(r.y1, vertices[k].position.y);
    }
    return r;
}

Rectangle ReadRectangle(const sf::VertexArray& vertices, std::size_t first)
{
    Rectangle r = ReadSides(vertices, first);
    bool found[2][2] = {};
    r.upright = r.x0 < r.x1 && r.y0 < r.y1;
    for (std::size_t k = first; k < first + 6 && r.upright; ++k)
    {
        const sf::Vertex& v = vertices[k];
        const bool onX = v.position.x == r.x0 || v.position.x == r.x1;
        const bool onY = v.position.y == r.y0 || v.position.y == r.y1;
        const int cx = v.position.x == r.x1, cy = v.position.y == r.y1;
        if (!onX || !onY || v.color != vertices[first].color ||
            (found[cx][cy] && r.texels[cx][cy] != v.texCoords))
            r.upright = false;
        r.texels[cx][cy] = v.texCoords;
        found[cx][cy] = true;
    }
    r.upright = r.upright && found[0][0] && found[0][1] && found[1][0] && found[1][1];
    const sf::Vector2f(&t)[2][2] = r.texels;
    r.follows = r.upright && t[0][0].x == t[0][1].x && t[1][0].x == t[1][1].x && t[0][0].y == t[1][0].y &&
                t[0][1].y == t[1][1].y;
    return r;
}

// (1 - share) a + share b: exactly a at 0 and b at 1.
float Mix(float a, float b, float share)
{
    return (1.f - share) * a + share * b;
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

#if defined(TILVAN_WIDE_LOOPS)
namespace
{
// Eight texels at a time with red and blue traded; returns how many it copied.
TILVAN_WIDE std::size_t CopySwappedWide(std::uint8_t* to, const std::uint8_t* from, std::size_t count)
{
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3,
                                           6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(to + i * 4),
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i * 4)), order));
    return i;
}
} // namespace
#endif

void LinearPath::CopyTexels(void* out, const void* rgba, std::size_t count, bool bgra)
{
    if (!bgra)
    {
        if (out != rgba)
            std::memcpy(out, rgba, count * 4);
        return;
    }
    auto* to = static_cast<std::uint8_t*>(out);
    const auto* from = static_cast<const std::uint8_t*>(rgba);
    std::size_t i = 0;
#if defined(TILVAN_WIDE_LOOPS)
    if (WideLoops::Enabled())
        i = CopySwappedWide(to, from, count);
#endif
#if defined(__SSE2__)
    // Green and alpha stay; red and blue trade places.
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xff00ff00u)), low = _mm_set1_epi32(0xff);
    for (; i + 4 <= count; i += 4)
    {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i * 4));
        const __m128i swapped =
            _mm_or_si128(_mm_and_si128(t, keep), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(t, 16), low),
                                                              _mm_slli_epi32(_mm_and_si128(t, low), 16)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i * 4), swapped);
    }
#endif
    for (; i < count; ++i)
    {
        // Both read before either is written: the texels may be swapped in place.
        const std::uint8_t red = from[i * 4], blue = from[i * 4 + 2];
        to[i * 4] = blue;
        to[i * 4 + 1] = from[i * 4 + 1];
        to[i * 4 + 2] = red;
        to[i * 4 + 3] = from[i * 4 + 3];
    }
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

std::array<sf::Vector2f, 4> LinearPath::OnTexelGrid(const sf::Vector2f& topLeft, const sf::Vector2f& topRight,
                                                    const sf::Vector2f& bottomLeft, const sf::Vector2u& size)
{
    // Whole grid steps below 2^24 are floats exactly, and so are their sums and differences.
    const float grid = 1048576.f;
    const auto onGrid = [&](const sf::Vector2f& t)
    {
        return sf::Vector2f(std::round(t.x / static_cast<float>(size.x) * grid),
                            std::round(t.y / static_cast<float>(size.y) * grid));
    };
    const sf::Vector2f g0 = onGrid(topLeft), g1 = onGrid(topRight), g2 = onGrid(bottomLeft);
    return {{g0 / grid, g1 / grid, g2 / grid, (g1 + g2 - g0) / grid}};
}

void LinearPath::EndBatch(sf::RenderTarget& target)
{
    if (!Enabled() || !target.setActive(true))
        return;
    if (const GlCalls::FlushFn flush = GlCalls::Get().flush)
        flush();
}

bool LinearPath::KeepWithinTarget(const sf::VertexArray& vertices, const sf::RenderTarget& target,
                                  const sf::Transform& transform, sf::VertexArray& kept, bool normalized)
{
    const std::size_t count = vertices.getVertexCount();
    if (vertices.getPrimitiveType() != sf::Triangles || count < 6 || count % 6 != 0)
        return false;
    // What the target shows, in the vertices' own coordinates: the renderer clips at -1 and 1
    // after the transform and the view, which here must only scale and move.
    const sf::View& view = target.getView();
    const sf::Transform whole = view.getTransform() * transform;
    const float* m = whole.getMatrix();
    if (m[1] != 0.f || m[4] != 0.f || m[0] == 0.f || m[5] == 0.f)
        return false;
    const sf::Vector2u size = target.getSize();
    const float pixelsX = view.getViewport().width * static_cast<float>(size.x);
    const float pixelsY = view.getViewport().height * static_cast<float>(size.y);
    if (!(pixelsX > 0.f) || !(pixelsY > 0.f))
        return false;
    // The edges themselves, which a corner may lie on, and the box a cut rectangle is held
    // to, a 64th of a pixel within them.
    const auto sides = [](float shift, float scale, float in, float& low, float& high)
    {
        low = (-1.f + in - shift) / scale;
        high = (1.f - in - shift) / scale;
        if (low > high)
            std::swap(low, high);
    };
    float edgeLeft, edgeRight, edgeTop, edgeBottom, left, right, top, bottom;
    sides(m[12], m[0], 0.f, edgeLeft, edgeRight);
    sides(m[13], m[5], 0.f, edgeTop, edgeBottom);
    sides(m[12], m[0], 2.f / 64.f / pixelsX, left, right);
    sides(m[13], m[5], 2.f / 64.f / pixelsY, top, bottom);

    // Only a rectangle reaching past an edge is touched; the rest are copied as they are.
    const auto reaches = [&](const Rectangle& r)
    { return r.x0 < edgeLeft || r.x1 > edgeRight || r.y0 < edgeTop || r.y1 > edgeBottom; };
    // Every draw passes here: the sides alone tell whether anything needs cutting.
    bool any = false;
    for (std::size_t i = 0; i < count && !any; i += 6)
        any = reaches(ReadSides(vertices, i));
    if (!any)
        return false;

    kept.setPrimitiveType(sf::Triangles);
    kept.clear();
    for (std::size_t i = 0; i < count; i += 6)
    {
        const Rectangle r = reaches(ReadSides(vertices, i)) ? ReadRectangle(vertices, i) : Rectangle{};
        if (!r.upright)
        {
            for (std::size_t k = i; k < i + 6; ++k)
                kept.append(vertices[k]);
            continue;
        }
        // Wholly outside: nothing of it is seen.
        if (r.x1 <= left || r.x0 >= right || r.y1 <= top || r.y0 >= bottom)
            continue;
        const sf::Vector2f(&t)[2][2] = r.texels;
        // Where the cut puts the corners of a slanted read: on the grid again, from the
        // coordinates the cut rectangle's corners read (the mapping is affine).
        std::array<sf::Vector2f, 4> slanted{};
        if (normalized && !r.follows)
        {
            const auto at = [&](float x, float y)
            {
                const float across = (std::min(std::max(x, left), right) - r.x0) / (r.x1 - r.x0);
                const float down = (std::min(std::max(y, top), bottom) - r.y0) / (r.y1 - r.y0);
                return (1.f - down) * ((1.f - across) * t[0][0] + across * t[1][0]) +
                       down * ((1.f - across) * t[0][1] + across * t[1][1]);
            };
            slanted = OnTexelGrid(at(r.x0, r.y0), at(r.x1, r.y0), at(r.x0, r.y1), sf::Vector2u(1, 1));
        }
        for (std::size_t k = i; k < i + 6; ++k)
        {
            sf::Vertex v = vertices[k];
            const int corner = (v.position.x == r.x1 ? 1 : 0) + (v.position.y == r.y1 ? 2 : 0);
            v.position.x = std::min(std::max(v.position.x, left), right);
            v.position.y = std::min(std::max(v.position.y, top), bottom);
            const float across = (v.position.x - r.x0) / (r.x1 - r.x0);
            const float down = (v.position.y - r.y0) / (r.y1 - r.y0);
            if (normalized && !r.follows)
                v.texCoords = slanted[static_cast<std::size_t>(corner)];
            else if (r.follows)
                // Each coordinate from its own side, so that corners on one side keep equal
                // values to the last bit (the renderer compares them exactly).
                v.texCoords = {Mix(t[0][0].x, t[1][0].x, across), Mix(t[0][0].y, t[0][1].y, down)};
            else
            {
                const sf::Vector2f upper = (1.f - across) * t[0][0] + across * t[1][0];
                const sf::Vector2f lower = (1.f - across) * t[0][1] + across * t[1][1];
                v.texCoords = (1.f - down) * upper + down * lower;
            }
            kept.append(v);
        }
    }
    return true;
}

bool LinearPath::StepWholeTexels(const sf::VertexArray& vertices, const sf::RenderTarget& target,
                                 const sf::Transform& transform, const sf::Vector2u& textureSize,
                                 bool normalized, sf::VertexArray& stepped)
{
    const std::size_t count = vertices.getVertexCount();
    if (vertices.getPrimitiveType() != sf::Triangles || count < 6 || count % 6 != 0 || textureSize.x == 0)
        return false;
    const sf::View& view = target.getView();
    const sf::Transform whole = view.getTransform() * transform;
    const float* m = whole.getMatrix();
    if (m[1] != 0.f || m[4] != 0.f)
        return false;
    // Target pixels per unit of the vertices' positions, texels per unit of their coordinates.
    const float pixels =
        std::fabs(m[0]) * view.getViewport().width * static_cast<float>(target.getSize().x) / 2.f;
    const float texels = normalized ? static_cast<float>(textureSize.x) : 1.f;
    // Enough to lift the step over the few roundings it may fall short by, and well under the
    // 65536th of a texel that would make it more than one.
    const float over = 1.f + 4e-6f;
    bool any = false;
    for (std::size_t i = 0; i < count; i += 6)
    {
        const Rectangle r = ReadRectangle(vertices, i);
        if (!r.follows)
            continue;
        const float across = (r.x1 - r.x0) * pixels;
        const float read = std::fabs(r.texels[1][0].x - r.texels[0][0].x) * texels;
        if (!(across >= 1.f) || std::fabs(read - across) > 1e-3f)
            continue;
        if (!any)
        {
            stepped = vertices;
            any = true;
        }
        const float left = r.texels[0][0].x;
        const float right = left + (r.texels[1][0].x - left) * over;
        for (std::size_t k = i; k < i + 6; ++k)
            if (vertices[k].position.x == r.x1)
                stepped[k].texCoords.x = right;
    }
    return any;
}

bool LinearPath::SplitAtTextureEdges(const sf::VertexArray& vertices, const sf::Vector2u& size,
                                     sf::VertexArray& split)
{
    const std::size_t count = vertices.getVertexCount();
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    if (vertices.getPrimitiveType() != sf::Triangles || count % 6 != 0 || w <= 0.f || h <= 0.f)
        return false;
    const auto outside = [&](const sf::Vertex& v)
    { return v.texCoords.x < 0.f || v.texCoords.x > w || v.texCoords.y < 0.f || v.texCoords.y > h; };
    std::size_t i = 0;
    while (i < count && !outside(vertices[i]))
        ++i;
    if (i == count)
        return false;

    split.setPrimitiveType(sf::Triangles);
    split.clear();
    for (std::size_t g = 0; g < count; g += 6)
    {
        bool reaches = false;
        for (std::size_t k = g; k < g + 6; ++k)
            reaches = reaches || outside(vertices[k]);
        const Rectangle r = reaches ? ReadRectangle(vertices, g) : Rectangle{};
        if (!r.follows)
        {
            for (std::size_t k = g; k < g + 6; ++k)
                split.append(vertices[k]);
            continue;
        }
        const float x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
        const float u[2] = {r.texels[0][0].x, r.texels[1][0].x}, v[2] = {r.texels[0][0].y, r.texels[0][1].y};
        // Where the reads cross an edge, along each side.
        const auto cuts = [](float p0, float p1, float t0, float t1, float edge)
        {
            std::vector<float> at{p0};
            for (const float e : {0.f, edge})
                if ((t0 < e && t1 > e) || (t0 > e && t1 < e))
                    at.push_back(p0 + (e - t0) / (t1 - t0) * (p1 - p0));
            at.push_back(p1);
            std::sort(at.begin(), at.end());
            return at;
        };
        const std::vector<float> xs = cuts(x0, x1, u[0], u[1], w), ys = cuts(y0, y1, v[0], v[1], h);
        // The reads at a place, held to the texture: exact at the rectangle's own sides.
        const auto read = [](float p, float p0, float p1, float t0, float t1, float edge)
        {
            const float t = p == p0 ? t0 : p == p1 ? t1 : t0 + (p - p0) / (p1 - p0) * (t1 - t0);
            return std::min(std::max(t, 0.f), edge);
        };
        for (std::size_t row = 0; row + 1 < ys.size(); ++row)
            for (std::size_t column = 0; column + 1 < xs.size(); ++column)
            {
                const float l = xs[column], rt = xs[column + 1], t = ys[row], b = ys[row + 1];
                if (!(l < rt) || !(t < b))
                    continue;
                for (const sf::Vector2f& p : Corners(l, t, rt, b))
                    split.append(
                        sf::Vertex(p, vertices[g].color,
                                   {read(p.x, x0, x1, u[0], u[1], w), read(p.y, y0, y1, v[0], v[1], h)}));
            }
    }
    return true;
}

void LinearPath::DrawText(sf::RenderTarget& target, const sf::Text& text, sf::RenderStates states)
{
    const sf::Font* font = text.getFont();
    if (gOn && font && !states.shader && sf::Context::getActiveContextId() != 0)
    {
        // The glyph page of this size, turned BGRA whenever SFML made it anew (it grows by
        // making a bigger texture); glyphs it adds later are converted as they are written.
        static std::map<std::pair<const sf::Font*, unsigned int>, std::pair<unsigned int, sf::Vector2u>>
            turned;
        const unsigned int size = text.getCharacterSize();
        auto& page = const_cast<sf::Texture&>(font->getTexture(size));
        auto& seen = turned[{font, size}];
        if (seen != std::make_pair(page.getNativeHandle(), page.getSize()) && page.getSize().x > 0)
        {
            const sf::Image glyphs = page.copyToImage();
            if (StoreAsBgra(page))
                page.update(glyphs);
            seen = {page.getNativeHandle(), page.getSize()};
        }
        PlainTexture::ApplyModulated(states, &page);
    }
    target.draw(text, states);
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
