#pragma once

#include <SFML/Graphics.hpp>

#include <cstddef>
#include <functional>
#include <vector>

namespace KV
{

// Many sprites drawn as few draws as keep the picture exactly what drawing them one by one
// gives. A renderer pays for every draw call (a software one dearly: tens of microseconds
// each), so sprites that share a texture, a blend mode and a key (whatever else a draw sets,
// a shader's uniform say) go into one vertex array. A sprite may join a draw queued before
// others only when none of those others overlaps it (or both only add light, which commutes),
// so wherever two sprites overlap they are still drawn in the order they were queued.
class SpriteBatch
{
public:
    // Queues the sprite as drawing it with `transform` would place it.
    void Add(const sf::Sprite& sprite, const sf::Transform& transform, const sf::BlendMode& blend,
             float key = 0.f);
    void Add(const sf::Sprite& sprite, const sf::BlendMode& blend = sf::BlendAlpha, float key = 0.f)
    {
        Add(sprite, sprite.getTransform(), blend, key);
    }
    // Queues a turned sprite as the upright rectangle around it, each corner reading the texel
    // the sprite's own mapping puts there, so that inside the sprite every pixel gets what
    // drawing the sprite gives. Only for a sprite showing its whole texture, whose outermost
    // texels are transparent (ClearAtEdges), under a blend that leaves the target as it was
    // where a texel is transparent (BlendAlpha, BlendAdd): beyond the sprite's edges the texture
    // is read clamped to those texels, so the rectangle's corners add nothing. A software
    // renderer's fast path takes an upright rectangle and keeps the tiles of the frame it falls
    // in; a turned one takes them off that path, every layer in them with it (see LinearPath).
    // `reach`, when above 0, is how far from the middle of the sprite's rectangle (in its
    // texels) the picture can give anything, bilinear reads included: the rectangle then keeps
    // only the part around that circle, the rest of it would add nothing.
    void AddBoxed(const sf::Sprite& sprite, const sf::Transform& transform, const sf::BlendMode& blend,
                  float key = 0.f, float reach = 0.f);
    // True when every texel of the texture's outermost rows and columns is fully transparent
    // (reads the texture back: call once per picture).
    static bool ClearAtEdges(const sf::Texture& texture);
    // How far from the middle of `picture` (in texels) anything of it can be read, for
    // AddBoxed: the farthest texel centre that is not fully transparent, and a bilinear read's
    // footprint (texels up to a diagonal away from the point read); 0 for an empty picture.
    static float Reach(const sf::Image& picture);
    // Scales the alpha of the last queued sprite at each of its corners by `share(corner)`
    // (the corner's place on the target), for light that something drawn later would dim.
    void ScaleLastAlpha(const std::function<float(const sf::Vector2f&)>& share);
    // The same with one share for the whole sprite, the mean of its corners' shares: a sprite
    // whose corners differ in colour is never taken for a rectangle by a software renderer's
    // fast path (see Draw), and a small one loses little of the gradient.
    void ScaleLastAlphaEvenly(const std::function<float(const sf::Vector2f&)>& share);
    // Draws what was queued and empties the queue. `prepare` is called before each draw with
    // that draw's key and states (to set a shader and its uniforms), when given. A shader must
    // read the texture at its pixel's own coordinate: under a software renderer a draw on texel
    // centres reads a smoothed texture unsmoothed, which gives that texel all the same.
    void Draw(sf::RenderTarget& target, sf::RenderStates states = sf::RenderStates(),
              const std::function<void(float key, sf::RenderStates& states)>& prepare = {});
    std::size_t Size() const { return mItems.size(); }
    // How many draws the last Draw made.
    std::size_t DrawsLastTime() const { return mDraws; }

private:
    struct Item
    {
        const sf::Texture* texture;
        sf::BlendMode blend;
        float key;
        sf::FloatRect bounds;
        sf::Vertex corners[4];
        // Where the light that dims it is sampled (ScaleLastAlpha): its corners, or for a boxed
        // sprite the corners of the whole rectangle around it, however much of it is drawn.
        sf::Vector2f litAt[4];
        // Moved by whole pixels only, its texture upright: every pixel centre on a texel centre.
        bool onTexelCentres;
        // The upright rectangle around a turned sprite (AddBoxed).
        bool boxed;
    };
    struct Run
    {
        const sf::Texture* texture;
        sf::BlendMode blend;
        float key;
        sf::FloatRect bounds; // all its sprites' together
        bool onlyAdds;
        bool onTexelCentres; // all its sprites'
        bool boxed;          // all its sprites'
        std::vector<std::size_t> items;
    };
    bool Blocks(const Run& run, const Item& item) const;
    // Appends a boxed sprite's corners with texture coordinates the renderer takes for a
    // rectangle's (see Draw); false when its colour differs between corners.
    bool AppendExactBox(const Item& item, const sf::Vector2u& textureSize);

    std::vector<Item> mItems;
    std::vector<Run> mRuns;
    sf::VertexArray mVertices{sf::Triangles};
    std::size_t mDraws = 0;
};

} // namespace KV
