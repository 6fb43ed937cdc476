#pragma once

#include <SFML/Graphics.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace KV
{

// Draws up to five additive glows that overlap (the arcade background's upper and lower
// groups) as one pass: a quad over the area they cover whose fragment shader sums what each
// glow would have added. Additive drawing only ever adds, so the sum is the same picture as
// drawing them one after another, for a fifth of the blended pixels; a software renderer pays
// for every blended pixel. Without shader support it draws the sprites one by one.
//
// Each glow is light of one colour whose strength varies over the picture, so a group can also
// keep only the five strengths, in the channels of two textures of its own, and each glow's
// colour aside (KeepAsMasks): 1.7 MB instead of 4.3 for five glows of 595 x 360, and a pass
// reads two textures instead of five wherever the glows stand together on whole pixels.
class GlowGroup
{
public:
    static constexpr int kGlows = 5;

    struct Glow
    {
        // Position and origin, and the texture unless the group keeps masks (its texture
        // rectangle then gives the glow's size); scale must be 1.
        const sf::Sprite* sprite = nullptr;
        int alpha = 255; // 0..255, as the sprite's colour would carry it
    };

    // Compiles the shaders once; false when shaders are unavailable.
    bool Init();
    // Keeps the five pictures as their strengths and colours. False, keeping nothing, without
    // shaders, when the pictures differ in size, or when one is not light of a single colour
    // (within one level, as the art's rounding leaves it).
    bool KeepAsMasks(const std::array<const sf::Image*, kGlows>& pictures);
    // Frees the masks (the backdrop is hidden); KeepAsMasks makes them again.
    void ReleaseMasks();
    bool KeepsMasks() const { return mMasked; }
    void Draw(sf::RenderTarget& target, const std::array<Glow, kGlows>& glows);

    // For a software renderer, which pays for every fragment the summing shader runs: glows kept
    // as masks and standing on whole pixels are summed here instead, into a picture of the
    // light they add, and that is laid on the target as one additive sprite, which the renderer
    // copies on its fast path. The same sum, rounded once as the shader rounds it. Set before
    // KeepAsMasks: the masks are then kept in memory, and made textures only if the glows ever
    // stand between pixels.
    void ComposeOnCpu(bool on) { mOnCpu = on; }
    // Composing on the CPU, adds the light the glows give to texels already worked out: `area`
    // of the target (its pixels), `texels` 4 bytes each and `area.width` to a row, the top row
    // first (the bottom row first when `bottomUp`, as a render texture keeps its rows), blue
    // first when `bgra`. Each channel is held at 255, so it gives what laying the group's light
    // picture over those texels gives. False, adding nothing, when the glows do not stand on
    // whole pixels or are not kept in memory.
    bool AddLight(const std::array<Glow, kGlows>& glows, const sf::IntRect& area, bool bottomUp, bool bgra,
                  std::uint8_t* texels);

private:
    void DrawFromMasks(sf::RenderTarget& target, const std::array<Glow, kGlows>& glows);
    // Sums the glows at their whole-pixel corners over the part of the target that is drawn (its
    // scissor box, when one is set) and adds the light there; false when the target's view does
    // not map its pixels one to one (the shader then draws).
    bool DrawComposed(sf::RenderTarget& target, const std::array<Glow, kGlows>& glows,
                      const std::array<sf::Vector2f, kGlows>& corners);
    // The lit glows' whole-pixel corners and alphas, and the part of `drawn` they cover; false
    // when they cover none of it.
    bool LitArea(const std::array<Glow, kGlows>& glows, const std::array<sf::Vector2f, kGlows>& corners,
                 const sf::IntRect& drawn, std::array<sf::Vector2i, kGlows>& at,
                 std::array<int, kGlows>& alphas, sf::IntRect& area) const;
    // The glows' sums over `width` pixels of row `y` from `left`, into mSums (red, green, blue
    // planes of `width` each).
    void SumRow(int y, int left, int width, const std::array<sf::Vector2i, kGlows>& at,
                const std::array<int, kGlows>& alphas);
    // The mask textures from the masks kept in memory; false when they cannot be made.
    bool UploadMasks();
    // Sets the quad over the part of the target the lit glows' areas cover; false when none.
    bool CoverLit(const sf::RenderTarget& target, const std::array<sf::FloatRect, kGlows>& lit);

    sf::Shader mShader;
    // From the masks: every glow where it stands, and all five standing together on whole
    // pixels (one read of each mask texture).
    sf::Shader mMaskShader;
    sf::Shader mTogetherShader;
    std::array<sf::Texture, 2> mMasks;
    sf::Vector2u mMaskSize;
    bool mOnCpu = false;
    // Each glow's colour in levels. Composing on the CPU: each glow's strengths (a plane of
    // mMaskSize after another), the light picture with the memory it is made in, and the rows'
    // running sums.
    std::vector<std::uint8_t> mStrengths;
    std::array<std::array<int, 3>, kGlows> mLevels{};
    sf::Texture mLight;
    bool mLightBgra = false;
    std::vector<std::uint8_t> mLightPixels;
    std::vector<float> mSums;
    // Two triangles, which a software renderer takes for the rectangle they make (a strip it
    // does not; see LinearPath).
    sf::VertexArray mQuad{sf::Triangles, 6};
    bool mReady = false;
    bool mMasked = false;
};

} // namespace KV
