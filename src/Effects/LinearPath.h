#pragma once

#include <SFML/Graphics.hpp>

#include <array>
#include <cstddef>

namespace KV
{

// Mesa's software renderer has a second, much faster way to fill pixels: a 64 x 64 tile of the
// frame is shaded a row at a time in eight-bit arithmetic when every draw reaching into it is an
// upright rectangle read from a BGRA texture through a shader that does no more than read the
// texture and multiply by the vertex colour (PlainTexture's two shaders), drawn into a BGRA
// target without a depth buffer. The window is such a target. SFML stores its textures and render
// textures as RGBA and draws a sprite as a triangle strip, which the renderer never takes for a
// rectangle, so none of the game's drawing went that way. Turned on (by Core, under a software
// renderer), pictures and caches are stored as BGRA and whole sprites are drawn as two triangles:
// the same pixels, a window-sized opaque copy in about a third of the time and a blended layer
// in about half (bench/draw_bench). A graphics card gains nothing from it and keeps SFML's way.
class LinearPath
{
public:
    static void Enable(bool on);
    static bool Enabled();

    // Fills `texture` with `image`, as `loadFromImage` does; stored as BGRA when turned on.
    // Reading it back (`copyToImage`) or updating it gives RGBA as ever: the renderer converts.
    static bool Load(sf::Texture& texture, const sf::Image& image);
    // Stores a render texture's picture as BGRA when turned on, for a target just created (what
    // it held is lost: clear it before use). False when left as it was (off, or no context).
    static bool Prepare(sf::RenderTexture& target);
    // The same for a texture just created (`create`): BGRA when turned on, its content lost.
    static bool PrepareTexture(sf::Texture& texture);
    // Writes `rows` rows of `width` texels (4 bytes each, blue first when `bgra`, as the
    // texture was stored) into `texture` from its row `top` (in the renderer's rows), on the
    // current context and without a flush, leaving the texture SFML has bound bound. False when
    // the entry points are missing.
    static bool WriteRows(const sf::Texture& texture, unsigned int top, unsigned int width, unsigned int rows,
                          bool bgra, const void* texels);
    // Copies `count` RGBA texels (as decoded) to `out`, blue first when `bgra`; `out` may be
    // `rgba` itself.
    static void CopyTexels(void* out, const void* rgba, std::size_t count, bool bgra);
    // `sprite`'s rectangle as two triangles in its own coordinates, with its texture
    // coordinates and colour: draw it with the sprite's transform and texture.
    static sf::VertexArray Quad(const sf::Sprite& sprite);
    // The corners of the rectangle from (left, top) to (right, bottom) as two triangles sharing
    // the diagonal from the top-left to the bottom-right corner, in the order the renderer
    // joins back into the rectangle: top-left, top-right, bottom-right, top-left, bottom-right,
    // bottom-left.
    static std::array<sf::Vector2f, 6> Corners(float left, float top, float right, float bottom);
    // Fills `area` with `colour` as two triangles (a rectangle shape is a fan of six points,
    // which the renderer does not take for a rectangle); the pixels the shape gives. With
    // blending off when `states` asks for none (see OpaqueDraw).
    static void FillRect(sf::RenderTarget& target, const sf::FloatRect& area, const sf::Color& colour,
                         const sf::RenderStates& states = sf::RenderStates::Default);
    // Keeps the rectangles among `vertices` (triangles, six corners each) within what `target`
    // shows when drawn with `transform`: each one reaching past the target's edges is cut back
    // to them, its texture coordinates with it, and one wholly outside is dropped. A corner
    // beyond the edges sends the whole draw through Mesa's clipper, which cuts that rectangle
    // into triangles and hands every later rectangle of the draw over split across two pairs of
    // triangles: none of them is then taken for a rectangle, and every tile of the frame they
    // touch leaves the fast path. The cut edges stand a 64th of a pixel inside the target's, so
    // no corner lands past them by a rounding, and no pixel centre changes side. Anything that
    // is not an upright rectangle of one colour is left as it is. `normalized`: the texture
    // coordinates are already divided by the texture's size (PlainTexture::ModulatedNormalized),
    // and a turned read cut back is put on the grid of OnTexelGrid again. False, leaving `kept`
    // alone, when nothing needs cutting (or the target's view is turned).
    static bool KeepWithinTarget(const sf::VertexArray& vertices, const sf::RenderTarget& target,
                                 const sf::Transform& transform, sf::VertexArray& kept,
                                 bool normalized = false);
    // Puts each upright rectangle of `vertices` that reads its texture texel for texel across
    // (as many texels as it covers pixels of `target` once drawn with `transform`) a hair over
    // one texel a pixel, into `stepped`. Mesa's fast path copies a row of such a read as one
    // block of memory only when its step across comes to one texel exactly, and truncates it:
    // worked out in floats from the corners, the step often comes a rounding short, and the row
    // is then read texel by texel. A few millionths more keep it at one: no pixel centre reads
    // another texel. `normalized`: the coordinates are already divided by `textureSize`. False
    // when no rectangle reads so.
    static bool StepWholeTexels(const sf::VertexArray& vertices, const sf::RenderTarget& target,
                                const sf::Transform& transform, const sf::Vector2u& textureSize,
                                bool normalized, sf::VertexArray& stepped);
    // Texture coordinates for a rectangle whose texture is read along a slant (a turned
    // picture's box, or a turned picture covering the target): its top-left, top-right and
    // bottom-left corners' coordinates (in texels of a texture of `size`) divided by the size
    // and put on a grid of 2^-20, and the bottom-right corner completing the parallelogram in
    // whole grid steps, in the order top-left, top-right, bottom-left, bottom-right. Mesa takes
    // two triangles for a rectangle only when every attribute steps by exactly the same amount
    // along both of its sides: divided on the way (by the texture matrix) the steps miss that by
    // a rounding, and such a rectangle goes as two triangles that take every tile they touch off
    // the fast path. On the grid they hold it to the last bit. Draw them through a shader that
    // takes texture coordinates as they are (PlainTexture::ModulatedNormalized).
    static std::array<sf::Vector2f, 4> OnTexelGrid(const sf::Vector2f& topLeft, const sf::Vector2f& topRight,
                                                   const sf::Vector2f& bottomLeft, const sf::Vector2u& size);
    // Splits each upright rectangle of `vertices` that reads past its texture's edges (a
    // copy shifted by the colour split, say) where its reads cross them, into `split`: the
    // parts beyond read the edge texels themselves, as clamping to the edge reads them there,
    // the part within reads on as before. The same pixels; Mesa's fast path takes no read
    // past an edge. Rectangles whose texture coordinates do not follow their sides, or of
    // differing colours, are left as they are. False when none reads past an edge.
    static bool SplitAtTextureEdges(const sf::VertexArray& vertices, const sf::Vector2u& size,
                                    sf::VertexArray& split);
    // Hands what was drawn into `target` so far to the renderer as a batch of its own. Mesa's
    // fast path fills a 64 x 64 tile of a batch only when every draw reaching into it is an
    // upright rectangle; one draw that is not (a turned picture) sends the whole tile, every
    // draw in it, the usual way, at several times the cost. Put in a batch of their own, such
    // draws take only themselves off the fast path. Nothing when the fast path is off.
    static void EndBatch(sf::RenderTarget& target);
    // Draws `text` as `target.draw` would; turned on, its font's glyphs for its size are
    // stored as BGRA first and read through the tinting shader (PlainTexture::ApplyModulated):
    // SFML keeps them as RGBA and tints them through the fixed pipeline, neither of which
    // Mesa's fast path for rectangles takes. The same pixels, within its rounding.
    static void DrawText(sf::RenderTarget& target, const sf::Text& text,
                         sf::RenderStates states = sf::RenderStates::Default);
    // Draws `sprite` as two triangles forming its rectangle: the pixels a sprite gives.
    static void DrawSprite(sf::RenderTarget& target, const sf::Sprite& sprite,
                           sf::RenderStates states = sf::RenderStates::Default);
};

} // namespace KV
