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
    // Scales the alpha of the last queued sprite at each of its corners by `share(corner)`
    // (the corner's place on the target), for light that something drawn later would dim.
    void ScaleLastAlpha(const std::function<float(const sf::Vector2f&)>& share);
    // Draws what was queued and empties the queue. `prepare` is called before each draw with
    // that draw's key and states (to set a shader and its uniforms), when given.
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
    };
    struct Run
    {
        const sf::Texture* texture;
        sf::BlendMode blend;
        float key;
        sf::FloatRect bounds; // all its sprites' together
        bool onlyAdds;
        std::vector<std::size_t> items;
    };
    bool Blocks(const Run& run, const Item& item) const;

    std::vector<Item> mItems;
    std::vector<Run> mRuns;
    sf::VertexArray mVertices{sf::Triangles};
    std::size_t mDraws = 0;
};

} // namespace KV
