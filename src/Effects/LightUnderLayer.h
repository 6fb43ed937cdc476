#pragma once

#include "Effects/ShadeMap.h"
#include "Effects/SparseSprite.h"

#include <SFML/Graphics.hpp>

#include <memory>
#include <vector>

namespace KV
{

// Light added beneath a still, translucent layer (the vignette over the menu backdrop's motes),
// drawn after the layer instead, so that the layer can be composed once with the still picture
// below the light rather than drawn over the whole frame every frame.
//
// Per channel, with the picture below B, the added light M, the layer's colour V and alpha a,
// and f = 1 - a: beneath the layer the frame is f min(1, B + M) + V a; the composed picture
// holds C = f B + V a. Adding f M to C gives the same wherever B + M stays below 1, but where
// the light saturates a channel the layer used to dim the saturated value and must still. So:
// where light will fall, `Lift` adds (1 - V) a, which makes 1 the point where the frame
// saturates exactly when B + M would; the light is added scaled by f (`ShareAt`, at the
// corners of each sprite: the layer's alpha must change smoothly); `Drop` takes (1 - V) a off
// again. Both touch only the layer's tiles under the light.
class LightUnderLayer
{
public:
    // From the layer picture's alpha, coarsely; false, left unbuilt, without shaders or
    // without the alpha.
    bool Build(const ShadeMap& shade);
    bool IsBuilt() const { return mShade.IsBuilt() && mLift; }

    // The share of light the layer (drawn as `layer`) lets through at `at` on the target.
    float ShareAt(const sf::Sprite& layer, const sf::Vector2f& at) const;
    // Marks the layer's tiles under `bounds` (rectangles on the target: the light's sprites)
    // and lifts them; false, drawing nothing, when none of them is under the layer.
    bool Lift(sf::RenderTarget& target, SparseSprite& tiles, const sf::Sprite& layer,
              const std::vector<sf::FloatRect>& bounds);
    // Takes the lift off the same tiles again, once the light is drawn.
    void Drop(sf::RenderTarget& target, SparseSprite& tiles, const sf::Sprite& layer);

    // For a layer stored premultiplied, under a software renderer: keeps what the lift adds,
    // alpha - colour, as a picture of its own laid out as `layer` (its texture read back once),
    // so that the lift and the drop are plain copies of it, which the renderer's fast path
    // runs, rather than a shader working it out at every pixel, which it cannot (3.4 MB for
    // the menu's vignette). False, keeping none, where that does not apply.
    bool KeepLiftPicture(const sf::Texture& layer);
    void ReleaseLiftPicture() { mLiftPicture.reset(); }
    bool KeepsLiftPicture() const { return mLiftPicture != nullptr; }

private:
    void DrawMarked(sf::RenderTarget& target, SparseSprite& tiles, const sf::Sprite& layer,
                    const sf::BlendMode& blend);

    static constexpr unsigned int kCell = 16; // texels of the layer a mark stands for
    ShadeMap mShade;
    std::unique_ptr<sf::Shader> mLift;
    std::unique_ptr<sf::Shader> mPremultipliedLift; // for layers stored premultiplied
    std::unique_ptr<sf::Texture> mLiftPicture;      // see KeepLiftPicture
    unsigned int mColumns = 0;
    unsigned int mRows = 0;
    std::vector<bool> mMarked;
};

} // namespace KV
