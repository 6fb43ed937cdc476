#pragma once

#include <SFML/Graphics.hpp>

#include <memory>
#include <string>

namespace KV
{

class AssetManager;

// A picture that stands over the veil darkening the frame (an overlay's panel, the tutorial),
// kept as one premultiplied picture of itself laid over the veil. Under a software renderer,
// once the picture stands still at its own size on whole pixels, the veil is drawn around it
// only and this picture where it stands: the picture's pixels are blended once instead of
// twice, through the renderer's loop for premultiplied texels.
class VeiledPicture
{
public:
    // `picture` (straight alpha, as decoded) laid over black of alpha `veil`, its colours
    // multiplied by its alpha: what the veil and then the picture leave, as one picture. In place.
    static void Compose(sf::Image& picture, sf::Uint8 veil);
    // The veil of alpha `veil` over all of `target` but `placed`'s rectangle, and `veiled` (a
    // texture of Compose, unsmoothed) there. False, drawing nothing, unless `placed` is upright
    // at its own size on whole pixels, fully opaque white, `veiled` its size, the veil neither
    // clear nor black and the target's view its own pixels.
    static bool Draw(sf::RenderTarget& target, const sf::Sprite& placed, const sf::Texture& veiled,
                     sf::Uint8 veil);

    // The veil and `placed` (whose picture is `file` in the texture pack), through the picture
    // kept for this veil: made from the decoded file when there is none yet or the veil has
    // changed. False, drawing nothing, where Draw would be (the caller draws the two in turn) or
    // the picture cannot be had (then not tried again until Release).
    bool DrawOver(sf::RenderTarget& target, AssetManager& assets, const std::string& file,
                  const sf::Sprite& placed, sf::Uint8 veil);
    void Release();

private:
    std::unique_ptr<sf::Texture> mTexture;
    std::string mFile;
    int mVeil = -1;
    bool mFailed = false;
};

} // namespace KV
