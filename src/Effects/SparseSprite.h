#pragma once

#include "Effects/AlphaMask.h"

#include <SFML/Graphics.hpp>

#include <cstddef>
#include <functional>
#include <vector>

namespace KV
{

// Which square tiles of a picture hold anything (a texel within the margins that is not fully
// transparent), and the same area as fewer, larger rectangles: runs of neighbouring tiles along
// a row of tiles, and rows with the same runs one below the other. All in texels of the picture.
struct TileLayout
{
    sf::Vector2u size;
    std::vector<sf::IntRect> tiles;
    std::vector<sf::IntRect> rects;
    std::vector<std::size_t> rectOfTile; // the rectangle each tile lies in
    std::size_t total = 0;               // tiles of the whole picture, kept or not
    bool opaque = false;

    static TileLayout FromMask(const AlphaMask& mask, unsigned int tile = 32, unsigned int marginX = 1,
                               unsigned int marginY = 1);
    // The tiles of a picture of `size` that `kept` keeps (given each tile's rectangle).
    static TileLayout FromKept(sf::Vector2u size, unsigned int tile,
                               const std::function<bool(const sf::IntRect&)>& kept);
    // The same picture as one rectangle around all of this layout's rectangles, `margin` texels
    // wider on every side within the picture (none when it has none), for a texture that keeps
    // the filled area whole (TextureStorage::FilledArea). Outside the kept tiles the picture is
    // clear, so the margin holds clear texels for reads that reach past the tiles.
    TileLayout Enclosing(unsigned int margin = 0) const;
};

// Draws a large, mostly transparent picture (a HUD layer, a glow, the vignette) as only the
// square tiles of it that hold something. Under a software renderer every pixel a quad
// covers costs its blend even where the picture is empty; leaving the empty tiles out gives
// the same frame for a fraction of the fill. The sprite given to Draw still decides position,
// origin, rotation, scale and colour.
class SparseSprite
{
public:
    // Reads the texture's alpha once. A tile is kept when any texel within `marginX` /
    // `marginY` texels of it is not fully transparent: one texel covers bilinear filtering at
    // any scale; a shader that samples further away needs a wider margin.
    void Build(const sf::Texture& texture, unsigned int tile = 32, unsigned int marginX = 1,
               unsigned int marginY = 1);
    // The same from the mask the texture's pixels gave when they were decoded (no read-back).
    void Build(const AlphaMask& mask, unsigned int tile = 32, unsigned int marginX = 1,
               unsigned int marginY = 1);
    // The same from a layout. `shifts`, one per rectangle of the layout, say where each
    // rectangle's texels sit in the texture relative to where they sit in the picture (a
    // picture stored as only its filled rectangles, see TileAtlas); none when the texture holds
    // the whole picture.
    void Build(const TileLayout& layout, const std::vector<sf::Vector2i>& shifts = {});
    void Draw(sf::RenderTarget& target, const sf::Sprite& sprite,
              sf::RenderStates states = sf::RenderStates());
    // Draws only the parts of the kept tiles `wanted` accepts, as Draw draws them, with the
    // states as they are given: each tile cut into squares of `cell` texels (whole tiles
    // when 0 or larger than the tile), each square given to `wanted` as its rectangle in the
    // picture's texels. Squares share whole edges, so on an upright picture every pixel is
    // drawn once, as in Draw; there, accepted squares next to each other along a row, read
    // from texels next to each other, go to the renderer as one rectangle.
    void DrawTiles(sf::RenderTarget& target, const sf::Sprite& sprite, unsigned int cell,
                   const std::function<bool(const sf::IntRect&)>& wanted,
                   sf::RenderStates states = sf::RenderStates());
    // Draws a turned picture whose texture holds it whole around its tiles (built without
    // shifts, or with one shift for all) as upright rectangles of the target instead of its
    // turned tiles: the squares of `cell` pixels of the target (counted from its top-left
    // corner) that a kept tile reaches once turned, within what the target lets through (its
    // scissor box), joined along rows, each reading the picture along the slant
    // (LinearPath::OnTexelGrid). The pixels Draw gives: every pixel centre a kept tile covers
    // reads what it reads there, and the rest of a square reads texels a kept tile's margin
    // keeps clear, which blend to nothing. Under a software renderer the squares keep the
    // frame's tiles on the fast path, where turned tiles send them, every draw in them, the
    // usual way. False, drawing nothing, when it cannot: no fast path, not turned, a shader in
    // `states`, a picture stored as tiles apart (TextureStorage's FilledTiles; FilledArea keeps
    // them together), a target whose view does not show its own pixels, or a square that would
    // read past the picture's edges (clamped there, the picture's edge texels would be drawn
    // beyond it) or its texture's (the renderer's fast path reads within a texture only).
    bool DrawTurnedInCells(sf::RenderTarget& target, const sf::Sprite& sprite,
                           sf::RenderStates states = sf::RenderStates(), unsigned int cell = 16);
    bool IsBuilt() const { return mBuilt; }
    // Share of the picture's area that is drawn, 0..1.
    float Coverage() const { return mCoverage; }
    // Every texel fully opaque: drawn at full alpha with normal blending, it simply replaces
    // what lies below, so it is drawn without blending (no read of the frame below).
    bool IsOpaque() const { return mOpaque; }
    // Opaque, and drawn as `sprite` it covers every pixel of a target of `size`: whatever the
    // target held before is painted over.
    bool CoversTarget(const sf::Sprite& sprite, sf::Vector2u size) const;
    // Draws `sprite`, which covers `target` (CoversTarget), without blending as the target's own
    // rectangle, its corners reading the texels the sprite puts there: the pixels Draw gives.
    // Turned, the picture is then one upright rectangle, which keeps the software renderer's
    // tiles of the frame on its fast path for the layers drawn over it, where its turned tiles
    // would take them off (see LinearPath).
    void DrawCovering(sf::RenderTarget& target, const sf::Sprite& sprite) const;
    // The texture holds the picture with its colours multiplied by alpha (TextureStorage's
    // PremultipliedTiles). Draw and DrawTiles then take the colour and the blend mode they are
    // given as meant for the picture as painted: the colour is multiplied by its alpha as well,
    // and a blend that weighs the source colour by its alpha takes it as it is instead, which
    // gives the same frame. Blends of other kinds must not be asked for; a shader given to Draw
    // or DrawTiles must expect premultiplied texels and comes with the blend meant for them.
    void SetPremultiplied(bool premultiplied) { mPremultiplied = premultiplied; }
    bool IsPremultiplied() const { return mPremultiplied; }
    // `blend` and `colour` as they apply to premultiplied texels (see SetPremultiplied).
    static sf::BlendMode ForPremultiplied(const sf::BlendMode& blend);
    static sf::Color Premultiplied(const sf::Color& colour);
    // Multiplies the colour of each of `texels` RGBA texels by its alpha, rounded to the nearest
    // level (as Premultiplied does a colour); `Premultiplied` gives a picture's copy so stored.
    static void Premultiply(sf::Uint8* rgba, std::size_t texels);
    static sf::Image Premultiplied(const sf::Image& picture);

    // True when the transform only moves by whole pixels (no scale, rotation or fraction).
    static bool TexelAligned(const sf::Transform& transform);
    // `at` on the nearest whole pixel.
    static sf::Vector2f OnWholePixels(const sf::Vector2f& at);
    // Draws with nearest filtering when the transform is texel-aligned: the same pixels,
    // a quarter of the texture reads. `colour` is the drawable's vertex colour: opaque white
    // lets a software renderer skip the product with it (PlainTexture).
    static void DrawSharpWhenAligned(sf::RenderTarget& target, const sf::Drawable& drawable,
                                     const sf::Texture* texture, sf::RenderStates states,
                                     const sf::Color& colour);
    // A sprite drawn whole as `target.draw(sprite, states)` would, with the same two shortcuts:
    // nearest filtering when it sits on whole texels, the plain shader when it is opaque white.
    static void DrawWhole(sf::RenderTarget& target, const sf::Sprite& sprite,
                          sf::RenderStates states = sf::RenderStates());

private:
    // Cuts the merged rectangles where a neighbour's corner lies on their side (see Build).
    void BuildSealed();
    // DrawSharpWhenAligned with the alignment already known (`aligned`: the transform the
    // texture is drawn through moves by whole pixels only).
    static void DrawSharpIf(bool aligned, sf::RenderTarget& target, const sf::Drawable& drawable,
                            const sf::Texture* texture, sf::RenderStates states, const sf::Color& colour);

    sf::VertexArray mVertices{sf::Triangles}; // every kept tile
    sf::VertexArray mMerged{sf::Triangles};   // the same area in fewer rectangles
    // The rectangles cut where a neighbour's corner lies on their side, for turned pictures;
    // made the first time the picture is drawn turned.
    sf::VertexArray mSealed{sf::Triangles};
    enum class SealedState
    {
        Unknown,
        Built,
        Unavailable // a layout whose rectangles meet at their left or right sides: tiles instead
    };
    SealedState mSealedState = SealedState::Unknown;
    sf::VertexArray mPicked{sf::Triangles};   // the tiles DrawTiles draws
    std::vector<std::pair<sf::FloatRect, sf::Vector2f>> mPickedRects; // their rectangles and shifts
    std::vector<bool> mCells; // the target's squares DrawTurnedInCells draws
    sf::Color mColour = sf::Color::White;
    bool mBuilt = false;
    // Every rectangle's texels sit in the texture by the same shift (none when the texture
    // holds the whole picture): the picture is whole in the texture around its tiles.
    bool mOneShift = false;
    sf::Vector2f mShift;
    sf::Vector2u mPictureSize;
    bool mOpaque = false;
    bool mPremultiplied = false;
    float mCoverage = 1.f;
};

} // namespace KV
