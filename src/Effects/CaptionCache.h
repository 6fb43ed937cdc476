#pragma once

#include <SFML/Graphics.hpp>

#include <memory>
#include <vector>

namespace KV
{

// Captions that seldom change (a HUD's labels, score and clock) kept in a texture of their
// own. A software renderer shades a text's glyphs the usual way: each is filtered from the
// font's texture (RGBA, not the BGRA its fast code reads) and tinted by the fixed pipeline,
// which that code cannot run. Kept here, the captions are laid over the frame as plain
// premultiplied rectangles on whole pixels, which Mesa fills with its own quick loop (see
// LinearPath), and they are drawn again only when one of them changes.
//
// What a caption shows is taken from its label: the font, the string, the size, the style, the
// colours and where it stands. The cached picture is what drawing the labels in order over a
// transparent target gives, so laid over a frame at no offset it is the frame the labels would
// have drawn (within a level of rounding where a label's edge falls over another's).
class CaptionCache
{
public:
    // Brings the texture up to `labels` (window coordinates, drawn in order) and `shapes`
    // (untextured, alpha-blended, drawn after the labels: a level's stars, whose slanted edges
    // would otherwise take their tiles of the frame off the renderer's fast path): drawn again
    // when any differs from the last ones. False when no texture could be made: the caller
    // then draws them itself.
    bool Refresh(const std::vector<sf::Text>& labels, const std::vector<sf::VertexArray>& shapes = {});
    // Lays the captions over `target`, moved by `offset` (whole pixels: the texels land on
    // pixels unfiltered).
    void Draw(sf::RenderTarget& target, const sf::Vector2i& offset = sf::Vector2i()) const;
    // Frees the texture (the screen is hidden); the next Refresh draws the captions anew.
    void Release();
    // The window areas the cached captions cover, rounded out to whole pixels and merged
    // where they overlap (so that no pixel is laid over twice).
    const std::vector<sf::IntRect>& Areas() const { return mAreas; }
    // Refreshes that drew the captions again (for tests).
    unsigned int Redraws() const { return mRedraws; }

private:
    struct Shown
    {
        const sf::Font* font;
        sf::String string;
        unsigned int size;
        sf::Uint32 style;
        sf::Color fill;
        sf::Color outline;
        float outlineThickness;
        float letterSpacing;
        float lineSpacing;
        sf::Transform transform;
        bool operator==(const Shown& other) const;
    };
    static Shown Describe(const sf::Text& label);
    static bool SameShapes(const std::vector<sf::VertexArray>& a, const std::vector<sf::VertexArray>& b);

    std::unique_ptr<sf::RenderTexture> mTarget;
    // The window pixel the texture's top-left texel stands for.
    sf::Vector2i mOrigin;
    std::vector<Shown> mShown;
    std::vector<sf::VertexArray> mShownShapes;
    std::vector<sf::IntRect> mAreas;
    unsigned int mRedraws = 0;
};

} // namespace KV
