/*
 * Adds the light of five glows to a target in one additive pass instead of five. Draw takes one of
 * three ways: plain sprites when the shaders are not ready, a shader reading the five pictures,
 * or, after KeepAsMasks has succeeded, strengths and one colour per glow. The masked way either
 * sums rows on the CPU into a light picture (DrawComposed) or uploads the strengths as two
 * textures and lets a shader add them. AddLight uses the same row sums to write straight into the
 * caller's texels. ReleaseMasks returns the group to drawing from pictures.
 */
#include "Effects/GlowGroup.h"

#include "Effects/GlCalls.h"
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/SparseSprite.h"
#include "Effects/WideLoops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace KV
{

namespace
{
// Texture coordinates arrive as window pixels; each glow's own coordinates follow from its
// top-left corner and size. Outside its picture a glow adds nothing, as its quad would not
// have covered the pixel. Where each of the five glows stands and how strongly it shows is
// common to every shader below.
const char* const kGlowUniforms = R"(
uniform vec2 corner0;
uniform vec2 corner1;
uniform vec2 corner2;
uniform vec2 corner3;
uniform vec2 corner4;
uniform float alpha0;
uniform float alpha1;
uniform float alpha2;
uniform float alpha3;
uniform float alpha4;
)";

const char* const kGlowShader = R"(
uniform sampler2D glow0;
uniform sampler2D glow1;
uniform sampler2D glow2;
uniform sampler2D glow3;
uniform sampler2D glow4;
uniform vec2 size0;
uniform vec2 size1;
uniform vec2 size2;
uniform vec2 size3;
uniform vec2 size4;

vec3 glow(sampler2D tex, vec2 corner, vec2 size, float alpha, vec2 p)
{
    vec2 uv = (p - corner) / size;
    if (alpha <= 0.0 || uv.x < 0.0 || uv.y < 0.0 || uv.x >= 1.0 || uv.y >= 1.0)
        return vec3(0.0);
    vec4 c = texture2D(tex, uv);
    return c.rgb * (c.a * alpha);
}

void main()
{
    vec2 p = gl_TexCoord[0].xy;
    vec3 sum = glow(glow0, corner0, size0, alpha0, p) + glow(glow1, corner1, size1, alpha1, p) +
               glow(glow2, corner2, size2, alpha2, p) + glow(glow3, corner3, size3, alpha3, p) +
               glow(glow4, corner4, size4, alpha4, p);
    gl_FragColor = vec4(sum, 1.0);
}
)";

// The same sum from the masks: the strengths of glows 0 to 3 in the channels of `masks0`, that
// of glow 4 in the red channel of `masks1`; each glow's colour a uniform. The
// products and the sum go in the order the picture shader takes them.
const char* const kMaskUniforms = R"(
uniform sampler2D masks0;
uniform sampler2D masks1;
uniform vec2 size;
uniform vec3 colour0;
uniform vec3 colour1;
uniform vec3 colour2;
uniform vec3 colour3;
uniform vec3 colour4;
)";

// The dot product with `pick` takes one channel out of the texel: (0, 1, 0, 0) yields green, the
// strength of glow 1. One `size` serves all five, since KeepAsMasks accepts only pictures of equal
// size.
const char* const kMaskShader = R"(
float strength(sampler2D tex, vec4 pick, vec2 corner, float alpha, vec2 p)
{
    vec2 uv = (p - corner) / size;
    if (alpha <= 0.0 || uv.x < 0.0 || uv.y < 0.0 || uv.x >= 1.0 || uv.y >= 1.0)
        return 0.0;
    return dot(texture2D(tex, uv), pick);
}

void main()
{
    vec2 p = gl_TexCoord[0].xy;
    vec3 sum = colour0 * (strength(masks0, vec4(1.0, 0.0, 0.0, 0.0), corner0, alpha0, p) * alpha0) +
               colour1 * (strength(masks0, vec4(0.0, 1.0, 0.0, 0.0), corner1, alpha1, p) * alpha1) +
               colour2 * (strength(masks0, vec4(0.0, 0.0, 1.0, 0.0), corner2, alpha2, p) * alpha2) +
               colour3 * (strength(masks0, vec4(0.0, 0.0, 0.0, 1.0), corner3, alpha3, p) * alpha3) +
               colour4 * (strength(masks1, vec4(1.0, 0.0, 0.0, 0.0), corner4, alpha4, p) * alpha4);
    gl_FragColor = vec4(sum, 1.0);
}
)";

// For glows that share one corner: a single bounds test and two texture reads serve all five. An
// unlit glow needs no test of its own, as its alpha of 0 makes its product 0.
const char* const kTogetherShader = R"(
uniform vec2 corner;

void main()
{
    vec2 p = gl_TexCoord[0].xy;
    vec2 uv = (p - corner) / size;
    vec3 sum = vec3(0.0);
    if (uv.x >= 0.0 && uv.y >= 0.0 && uv.x < 1.0 && uv.y < 1.0)
    {
        vec4 m = texture2D(masks0, uv);
        float m4 = texture2D(masks1, uv).r;
        sum = colour0 * (m.r * alpha0) + colour1 * (m.g * alpha1) + colour2 * (m.b * alpha2) +
              colour3 * (m.a * alpha3) + colour4 * (m4 * alpha4);
    }
    gl_FragColor = vec4(sum, 1.0);
}
)";

// The colour of a picture that is light of one colour: the colour most of its visible texels
// have, when every visible texel is within one level of it; false otherwise.
bool SingleColour(const sf::Image& picture, sf::Color& colour)
{
    // SFML images hold four bytes per texel in the order red, green, blue, alpha.
    const sf::Uint8* px = picture.getPixelsPtr();
    const std::size_t count = static_cast<std::size_t>(picture.getSize().x) * picture.getSize().y;
    // The few colours seen, with how often; a picture of more than a handful is not one glow.
    std::vector<std::pair<sf::Uint32, std::size_t>> seen;
    // Index of the colour matched last. Neighbouring texels mostly repeat it, so a run costs one
    // comparison each instead of a search.
    std::size_t last = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        // A fully transparent texel adds no light, so whatever colour it carries must not count
        // against the picture.
        if (px[i * 4 + 3] == 0)
            continue;
        const sf::Uint32 rgb = (static_cast<sf::Uint32>(px[i * 4]) << 16) |
                               (static_cast<sf::Uint32>(px[i * 4 + 1]) << 8) | px[i * 4 + 2];
        if (last < seen.size() && seen[last].first == rgb)
        {
            ++seen[last].second;
            continue;
        }
        last = 0;
        while (last < seen.size() && seen[last].first != rgb)
            ++last;
        if (last == seen.size())
        {
            // Eight different colours are kept; meeting a ninth ends the search early, which also
            // keeps the linear lookup short on a many-coloured picture.
            if (seen.size() == 8)
                return false;
            // Entered with a count of 0 because the increment below counts this texel too.
            seen.emplace_back(rgb, 0);
        }
        ++seen[last].second;
    }
    // A picture with no visible texel has no colour to report, so KeepAsMasks refuses the whole
    // set.
    if (seen.empty())
        return false;
    const auto most = std::max_element(seen.begin(), seen.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const auto channel = [](sf::Uint32 rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xffu); };
    // The tolerance holds for each channel separately: against a most frequent colour of (200,
    // 120, 40), (199, 121, 40) passes and (198, 120, 40) fails.
    for (const auto& entry : seen)
        for (int shift : {16, 8, 0})
            if (std::abs(channel(entry.first, shift) - channel(most->first, shift)) > 1)
                return false;
    colour = sf::Color(static_cast<sf::Uint8>(channel(most->first, 16)),
                       static_cast<sf::Uint8>(channel(most->first, 8)),
                       static_cast<sf::Uint8>(channel(most->first, 0)));
    return true;
}

#if defined(TILVAN_WIDE_LOOPS)
// AddStrengths eight strengths at a time (the same sums: a product and a sum each, no fused
// multiply-add); returns how many it added.
TILVAN_WIDE int AddStrengthsWide(float* red, float* green, float* blue, const std::uint8_t* strengths,
                                 int count, float r, float g, float b)
{
    // Needs a processor with AVX2, so AddStrengths asks WideLoops::Enabled before calling. The
    // remainder of fewer than eight pixels is left to the caller.
    const __m256 wr = _mm256_set1_ps(r), wg = _mm256_set1_ps(g), wb = _mm256_set1_ps(b);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        // Loads exactly eight bytes, widens them to 32-bit integers and then to floats; the loop
        // condition keeps the load inside the row.
        const __m256 m = _mm256_cvtepi32_ps(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(strengths + i))));
        _mm256_storeu_ps(red + i, _mm256_add_ps(_mm256_loadu_ps(red + i), _mm256_mul_ps(m, wr)));
        _mm256_storeu_ps(green + i, _mm256_add_ps(_mm256_loadu_ps(green + i), _mm256_mul_ps(m, wg)));
        _mm256_storeu_ps(blue + i, _mm256_add_ps(_mm256_loadu_ps(blue + i), _mm256_mul_ps(m, wb)));
    }
    return i;
}
#endif

// One glow's light along a row: each sum gains the strength times the glow's colour in levels
// (times its alpha), scaled so that a sum is in levels. Eight pixels at a time where the
// processor has AVX2 (see WideLoops), four where SSE2 is there (every x86-64 processor has it).
void AddStrengths(float* red, float* green, float* blue, const std::uint8_t* strengths, int count, float r,
                  float g, float b)
{
    // One index runs through all the loops, each taking over where the one before stopped. For 23
    // pixels the wide loop does 16, the SSE2 loop 4 and the last loop 3; without AVX2 it is 20 and
    // 3.
    int i = 0;
#if defined(TILVAN_WIDE_LOOPS)
    if (WideLoops::Enabled())
        i = AddStrengthsWide(red, green, blue, strengths, count, r, g, b);
#endif
#if defined(__SSE2__)
    const __m128 wr = _mm_set1_ps(r), wg = _mm_set1_ps(g), wb = _mm_set1_ps(b);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4)
    {
        int four = 0;
        // Copies four bytes through memcpy because the strengths have no particular alignment;
        // unpacking twice against zero then widens each byte to 32 bits.
        std::memcpy(&four, strengths + i, 4);
        const __m128i bytes = _mm_cvtsi32_si128(four);
        const __m128 m = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
        _mm_storeu_ps(red + i, _mm_add_ps(_mm_loadu_ps(red + i), _mm_mul_ps(m, wr)));
        _mm_storeu_ps(green + i, _mm_add_ps(_mm_loadu_ps(green + i), _mm_mul_ps(m, wg)));
        _mm_storeu_ps(blue + i, _mm_add_ps(_mm_loadu_ps(blue + i), _mm_mul_ps(m, wb)));
    }
#endif
    for (; i < count; ++i)
    {
        const float m = strengths[i];
        red[i] += m * r;
        green[i] += m * g;
        blue[i] += m * b;
    }
}

// A row of sums as opaque texels, each channel rounded to the nearest level and held at 255
// (the target's rounding of the shader's output); `bgra` puts blue first.
void PackRow(std::uint8_t* out, const float* red, const float* green, const float* blue, std::size_t count,
             bool bgra)
{
    // Only the first and third bytes change places between the two orders; green and alpha stay
    // where they are.
    const float* first = bgra ? blue : red;
    const float* third = bgra ? red : blue;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(0.5f), most = _mm_set1_ps(255.f);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    // Adding a half and truncating rounds to nearest, which works because the sums are never
    // negative. The limit comes before the conversion: 99.6 becomes 100 and 300 becomes 255. The
    // scalar `level` below does the same, so the last pixels of a row match the others.
    const auto levels = [&](const float* from)
    { return _mm_cvttps_epi32(_mm_min_ps(_mm_add_ps(_mm_loadu_ps(from), half), most)); };
    for (; i + 4 <= count; i += 4)
    {
        // x86 stores the lowest byte first, so the unshifted channel lands in byte 0 and the
        // opaque alpha in byte 3.
        const __m128i texels =
            _mm_or_si128(_mm_or_si128(levels(first + i), _mm_slli_epi32(levels(green + i), 8)),
                         _mm_or_si128(_mm_slli_epi32(levels(third + i), 16), opaque));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), texels);
    }
#endif
    const auto level = [](float sum) { return static_cast<std::uint8_t>(std::min(sum + 0.5f, 255.f)); };
    for (; i < count; ++i)
    {
        out[i * 4] = level(first[i]);
        out[i * 4 + 1] = level(green[i]);
        out[i * 4 + 2] = level(third[i]);
        out[i * 4 + 3] = 255;
    }
}

// The same levels added to the texels of `out` (4 bytes each, in the same order), each
// channel held at 255 as additive drawing holds it: what laying the packed row over them with
// an additive blend gives.
void AddPackedRow(std::uint8_t* out, const float* red, const float* green, const float* blue,
                  std::size_t count, bool bgra)
{
    // Packs through a small stack buffer, so no row needs heap memory: 150 pixels go as 64, 64 and
    // 22.
    constexpr std::size_t kChunk = 64;
    std::uint8_t packed[kChunk * 4];
    for (std::size_t from = 0; from < count; from += kChunk)
    {
        const std::size_t n = std::min(kChunk, count - from);
        PackRow(packed, red + from, green + from, blue + from, n, bgra);
        std::uint8_t* texels = out + from * 4;
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= n * 4; i += 16)
        {
            // The saturating add stops each byte at 255 instead of wrapping round. The packed
            // alpha is 255, so every texel touched ends up opaque.
            const __m128i sum = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(texels + i), sum);
        }
#endif
        for (; i < n * 4; ++i)
            texels[i] = static_cast<std::uint8_t>(std::min(255, texels[i] + packed[i]));
    }
}
} // namespace

bool GlowGroup::Init()
{
    if (!mReady && sf::Shader::isAvailable())
    {
        // The uniform blocks are joined in front of the shader bodies because GLSL needs a name
        // declared before its use.
        const std::string glows(kGlowUniforms), masks = glows + kMaskUniforms;
        // The group is ready only when all three shaders compile; after a failure mReady stays
        // false and the next Init tries again.
        mReady = mShader.loadFromMemory(glows + kGlowShader, sf::Shader::Fragment) &&
                 mMaskShader.loadFromMemory(masks + kMaskShader, sf::Shader::Fragment) &&
                 mTogetherShader.loadFromMemory(masks + kTogetherShader, sf::Shader::Fragment);
    }
    return mReady;
}

bool GlowGroup::KeepAsMasks(const std::array<const sf::Image*, kGlows>& pictures)
{
    // Dropping the old masks first means that each refusal below leaves the group drawing from
    // pictures, not from stale strengths.
    ReleaseMasks();
    if (!Init() || !pictures[0])
        return false;
    const sf::Vector2u size = pictures[0]->getSize();
    // The sizes must agree because the planes share one layout and the shaders one `size`. The
    // check of the colours comes before anything is stored.
    std::array<sf::Color, kGlows> colours{};
    for (int k = 0; k < kGlows; ++k)
        if (!pictures[k] || pictures[k]->getSize() != size || size.x == 0 || size.y == 0 ||
            !SingleColour(*pictures[k], colours[k]))
            return false;
    const std::size_t count = static_cast<std::size_t>(size.x) * size.y;
    // Five planes of one byte per texel lie one after another, glow k starting at count * k. For
    // pictures of 100 x 80 a plane is 8000 bytes and glow 3 starts at 24000.
    mStrengths.assign(count * kGlows, 0);
    for (int k = 0; k < kGlows; ++k)
    {
        const sf::Uint8* px = pictures[k]->getPixelsPtr();
        std::uint8_t* plane = mStrengths.data() + count * static_cast<std::size_t>(k);
        for (std::size_t i = 0; i < count; ++i)
            plane[i] = px[i * 4 + 3];
        // The alpha bytes become the strengths and one colour stands for the whole picture, so
        // texels one level off it take on that colour.
        mLevels[k] = {colours[k].r, colours[k].g, colours[k].b};
    }
    // Has to be set before UploadMasks, which sizes its textures by it and compares against it.
    mMaskSize = size;
    mMasked = true;
    // Composed on the CPU, the masks become textures only when a draw needs the shader.
    if (!mOnCpu && !UploadMasks())
    {
        ReleaseMasks();
        return false;
    }
    return true;
}

bool GlowGroup::UploadMasks()
{
    // Matching sizes mean the textures are already made, so a draw can call this each time at
    // little cost. ReleaseMasks empties the textures, which makes the test fail for a new set.
    if (mMasks[0].getSize() == mMaskSize)
        return true;
    const std::size_t count = static_cast<std::size_t>(mMaskSize.x) * mMaskSize.y;
    // The textures can be built only while the full set of planes is in memory.
    if (count == 0 || mStrengths.size() != count * kGlows)
        return false;
    std::vector<sf::Uint8> four(count * 4), fifth(count * 4, 0);
    for (int k = 0; k < kGlows; ++k)
    {
        const std::uint8_t* plane = mStrengths.data() + count * static_cast<std::size_t>(k);
        // Glows 0 to 3 go to the channels of the first texture and glow 4 to the red channel of
        // the second, the places the mask shaders read; the other channels of the second stay 0.
        std::vector<sf::Uint8>& into = k < 4 ? four : fifth;
        const int channel = k < 4 ? k : 0;
        for (std::size_t i = 0; i < count; ++i)
            into[i * 4 + channel] = plane[i];
    }
    for (int i = 0; i < 2; ++i)
    {
        if (!mMasks[i].create(mMaskSize.x, mMaskSize.y))
        {
            // Clears both textures, so that a first one already made can't pass the size test
            // above as a finished upload.
            mMasks = {};
            return false;
        }
        mMasks[i].update(i == 0 ? four.data() : fifth.data());
        // Smooth is the resting state, needed for glows standing between pixels; DrawFromMasks
        // switches it off for a single draw at most.
        mMasks[i].setSmooth(true);
    }
    // Only the CPU needs them in memory.
    if (!mOnCpu)
        std::vector<std::uint8_t>().swap(mStrengths);
    return true;
}

void GlowGroup::ReleaseMasks()
{
    for (sf::Texture& mask : mMasks)
        mask = sf::Texture();
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(mStrengths);
    mLight = sf::Texture();
    std::vector<std::uint8_t>().swap(mLightPixels);
    std::vector<float>().swap(mSums);
    mMaskSize = sf::Vector2u();
    // From here on Draw no longer takes the masked way.
    mMasked = false;
}

void GlowGroup::Draw(sf::RenderTarget& target, const std::array<Glow, kGlows>& glows)
{
    if (mMasked)
    {
        DrawFromMasks(target, glows);
        return;
    }
    if (!mReady)
    {
        for (const Glow& g : glows)
            if (g.sprite && g.alpha > 0)
            {
                // The glow's sprite is const, so its strength is set on a copy.
                sf::Sprite sprite = *g.sprite;
                sprite.setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(g.alpha)));
                target.draw(sprite, sf::RenderStates(sf::BlendAdd));
            }
        return;
    }
    std::array<sf::FloatRect, kGlows> lit{};
    for (int k = 0; k < kGlows; ++k)
    {
        const std::string n = std::to_string(k);
        const Glow& g = glows[static_cast<size_t>(k)];
        const sf::Texture* texture = g.sprite ? g.sprite->getTexture() : nullptr;
        // A glow without a sprite or texture gets alpha 0, which makes the shader return before it
        // reads that sampler.
        const int alpha = texture ? std::max(0, std::min(255, g.alpha)) : 0;
        // The size of 1 keeps the shader's division by size defined for a glow that has no
        // texture.
        sf::Vector2f corner, size(1.f, 1.f);
        if (texture)
        {
            // Position less origin is the top-left corner of a sprite that is neither scaled nor
            // rotated.
            corner = g.sprite->getPosition() - g.sprite->getOrigin();
            size = sf::Vector2f(texture->getSize());
            mShader.setUniform("glow" + n, *texture);
        }
        mShader.setUniform("corner" + n, corner);
        mShader.setUniform("size" + n, size);
        // Set for unlit glows too: uniforms keep their values between draws, and an old alpha
        // would make a glow that has gone out shine on.
        mShader.setUniform("alpha" + n, alpha / 255.f);
        if (alpha > 0)
            lit[static_cast<size_t>(k)] = sf::FloatRect(corner, size);
    }
    // Leaves before any texture's filter is touched, so there is nothing to restore.
    if (!CoverLit(target, lit))
        return;
    // Glows standing on whole pixels are read with nearest filtering: the same texels, a
    // quarter of the reads (see SparseSprite::DrawSharpWhenAligned).
    std::array<sf::Texture*, kGlows> sharpened{};
    for (int k = 0; k < kGlows; ++k)
    {
        const Glow& g = glows[static_cast<size_t>(k)];
        auto* texture = g.sprite ? const_cast<sf::Texture*>(g.sprite->getTexture()) : nullptr;
        if (texture && texture->isSmooth() && SparseSprite::TexelAligned(g.sprite->getTransform()))
        {
            texture->setSmooth(false);
            // Remembers what to switch back. A texture used by two glows is noted once, because
            // the second time it is no longer smooth.
            sharpened[static_cast<size_t>(k)] = texture;
        }
    }
    sf::RenderStates states(sf::BlendAdd);
    states.shader = &mShader;
    OpaqueDraw::Draw(target, mQuad, states);
    // The textures belong to the sprites, and other drawing with them expects the filter they came
    // with.
    for (sf::Texture* texture : sharpened)
        if (texture)
            texture->setSmooth(true);
}

} // namespace KV

namespace KV
{

bool GlowGroup::CoverLit(const sf::RenderTarget& target, const std::array<sf::FloatRect, kGlows>& lit)
{
    const sf::Vector2f view = target.getView().getSize();
    // Starts as an inside-out rectangle, so that with no lit glow right stays at or below left and
    // the test further down reports nothing to draw.
    float left = view.x, top = view.y, right = 0.f, bottom = 0.f;
    for (const sf::FloatRect& r : lit)
        if (r.width > 0.f && r.height > 0.f)
        {
            left = std::min(left, r.left);
            top = std::min(top, r.top);
            right = std::max(right, r.left + r.width);
            bottom = std::max(bottom, r.top + r.height);
        }
    // Cuts the box to the view: in one of 800 x 600, a glow of 200 x 200 at (700, -20) leaves 700
    // to 800 across and 0 to 180 down.
    left = std::max(left, 0.f);
    top = std::max(top, 0.f);
    right = std::min(right, view.x);
    bottom = std::min(bottom, view.y);
    if (right <= left || bottom <= top)
        return false;
    const auto corners = LinearPath::Corners(left, top, right, bottom);
    // Each corner serves as position and as texture coordinate, which is how the shaders receive
    // the pixel they stand on.
    for (size_t i = 0; i < corners.size(); ++i)
        mQuad[i] = sf::Vertex(corners[i], sf::Color::White, corners[i]);
    return true;
}

void GlowGroup::DrawFromMasks(sf::RenderTarget& target, const std::array<Glow, kGlows>& glows)
{
    const sf::Vector2f size(mMaskSize);
    std::array<sf::FloatRect, kGlows> lit{};
    std::array<sf::Vector2f, kGlows> corners{};
    bool together = true;
    bool aligned = true;
    for (size_t k = 0; k < kGlows; ++k)
    {
        const sf::Sprite* sprite = glows[k].sprite;
        if (sprite)
            corners[k] = sprite->getPosition() - sprite->getOrigin();
        // A missing sprite doesn't spoil the alignment, but it does rule out the shared-corner
        // shader, as its corner is not known.
        aligned = aligned && (!sprite || SparseSprite::TexelAligned(sprite->getTransform()));
        together = together && sprite && corners[k] == corners[0] && aligned;
    }
    // Falls through to the shader when DrawComposed returns false, which it does before drawing
    // anything.
    if (mOnCpu && aligned && !mStrengths.empty() && DrawComposed(target, glows, corners))
        return;
    // With composing on the CPU this may be the first time the textures are needed; without them
    // there is nothing to draw from.
    if (!UploadMasks())
        return;
    // Only the shader that draws is given the glows.
    sf::Shader& shader = together ? mTogetherShader : mMaskShader;
    for (size_t k = 0; k < kGlows; ++k)
    {
        const int alpha = glows[k].sprite ? std::max(0, std::min(255, glows[k].alpha)) : 0;
        const std::string n = std::to_string(k);
        // The shared-corner shader doesn't use the numbered corners, and SFML reports an error for
        // a uniform it can't find; it gets `corner` further down instead.
        if (!together)
            shader.setUniform("corner" + n, corners[k]);
        shader.setUniform("colour" + n, sf::Glsl::Vec3(mLevels[k][0] / 255.f, mLevels[k][1] / 255.f,
                                                       mLevels[k][2] / 255.f));
        shader.setUniform("alpha" + n, alpha / 255.f);
        if (alpha > 0)
            lit[k] = sf::FloatRect(corners[k], size);
    }
    if (!CoverLit(target, lit))
        return;
    shader.setUniform("masks0", mMasks[0]);
    shader.setUniform("masks1", mMasks[1]);
    shader.setUniform("size", size);
    if (together)
        shader.setUniform("corner", corners[0]);
    // Standing on whole pixels, together or apart, the glows are read with nearest filtering:
    // the same texels, a quarter of the reads.
    for (sf::Texture& mask : mMasks)
        mask.setSmooth(!aligned);
    sf::RenderStates states(sf::BlendAdd);
    states.shader = &shader;
    OpaqueDraw::Draw(target, mQuad, states);
    // Back to smooth for the next draw, whose glows may stand between pixels.
    for (sf::Texture& mask : mMasks)
        mask.setSmooth(true);
}

bool GlowGroup::DrawComposed(sf::RenderTarget& target, const std::array<Glow, kGlows>& glows,
                             const std::array<sf::Vector2f, kGlows>& corners)
{
    // Returning false hands the draw to the shader; returning true means it is done, also when
    // there was nothing to show.
    if (!OpaqueDraw::ShowsOwnPixels(target))
        return false;

    // What is drawn: the target, within its scissor box.
    const sf::IntRect drawn = OpaqueDraw::DrawnArea(target);
    if (drawn.width <= 0 || drawn.height <= 0)
        return true;
    std::array<sf::Vector2i, kGlows> at{};
    std::array<int, kGlows> alphas{};
    sf::IntRect area;
    if (!LitArea(glows, corners, drawn, at, alphas, area))
        return true;

    // The light picture: wide enough for the glows a shake spreads apart, made once.
    if (mLight.getSize().x < static_cast<unsigned int>(area.width) ||
        mLight.getSize().y < static_cast<unsigned int>(area.height))
    {
        // The spare 16 pixels each way absorb small shifts. Masks of 200 x 200 give a picture of
        // 216 x 216, so an area of 210 x 205 later fits without a new texture.
        const unsigned int lw = std::max(static_cast<unsigned int>(area.width), mMaskSize.x + 16);
        const unsigned int lh = std::max(static_cast<unsigned int>(area.height), mMaskSize.y + 16);
        if (!mLight.create(lw, lh))
            return false;
        // The channel order is settled once for each texture made and kept, because later draws
        // that reuse the texture must pack their rows the same way.
        mLightBgra = LinearPath::PrepareTexture(mLight);
    }
    // The row upload needs glTexSubImage2D and a current context, so both are settled before any
    // row is summed.
    if (!GlCalls::Get().texSubImage || !target.setActive(true))
        return false;

    // Each colour channel of a pixel adds up strength x colour x alpha over the glows, in levels,
    // and is rounded once to a level as the shader's output is. The rows go into the light
    // picture a few dozen at a time, through a small buffer.
    const std::size_t width = static_cast<std::size_t>(area.width);
    constexpr int kRowsAtOnce = 32;
    // Room for 32 packed rows; at a width of 200 that is 25600 bytes.
    mLightPixels.resize(width * kRowsAtOnce * 4);
    for (int top = area.top; top < area.top + area.height; top += kRowsAtOnce)
    {
        // The last batch takes what is left: 100 rows go as 32, 32, 32 and 4.
        const int rows = std::min(kRowsAtOnce, area.top + area.height - top);
        for (int y = top; y < top + rows; ++y)
        {
            SumRow(y, area.left, area.width, at, alphas);
            const float* red = mSums.data();
            PackRow(mLightPixels.data() + static_cast<std::size_t>(y - top) * width * 4, red, red + width,
                    red + 2 * width, width, mLightBgra);
        }
        // Rows are counted from the top of the lit area, so the light starts at the texture's
        // top-left corner wherever the glows stand.
        LinearPath::WriteRows(mLight, static_cast<unsigned int>(top - area.top),
                              static_cast<unsigned int>(area.width), static_cast<unsigned int>(rows),
                              mLightBgra, mLightPixels.data());
    }

    // Shows only the part just written; beyond it the texture may still hold light from an
    // earlier, larger draw.
    sf::Sprite light(mLight, sf::IntRect(0, 0, area.width, area.height));
    light.setPosition(static_cast<float>(area.left), static_cast<float>(area.top));
    SparseSprite::DrawWhole(target, light, sf::RenderStates(sf::BlendAdd));
    return true;
}

bool GlowGroup::LitArea(const std::array<Glow, kGlows>& glows,
                        const std::array<sf::Vector2f, kGlows>& corners, const sf::IntRect& drawn,
                        std::array<sf::Vector2i, kGlows>& at, std::array<int, kGlows>& alphas,
                        sf::IntRect& area) const
{
    // The lit glows, and the rectangle they cover (as the shader's quad covers it).
    const int w = static_cast<int>(mMaskSize.x), h = static_cast<int>(mMaskSize.y);
    // Begins inside out against the drawn area, so that without a lit glow the comparison at the
    // end fails.
    int left = drawn.left + drawn.width, top = drawn.top + drawn.height, right = drawn.left,
        bottom = drawn.top;
    for (size_t k = 0; k < kGlows; ++k)
    {
        alphas[k] = glows[k].sprite ? std::max(0, std::min(255, glows[k].alpha)) : 0;
        // The cast loses nothing for glows on whole pixels, which both callers check beforehand.
        at[k] = sf::Vector2i(static_cast<int>(corners[k].x), static_cast<int>(corners[k].y));
        if (alphas[k] == 0)
            continue;
        left = std::min(left, at[k].x);
        top = std::min(top, at[k].y);
        right = std::max(right, at[k].x + w);
        bottom = std::max(bottom, at[k].y + h);
    }
    // With 800 x 600 drawn and masks of 100 x 100 at (750, 50) and (760, 60), the box runs to
    // (860, 160) and the area becomes 50 x 110 at (750, 50). `area` is meaningful only when this
    // returns true.
    return right > left && bottom > top &&
           drawn.intersects(sf::IntRect(left, top, right - left, bottom - top), area);
}

void GlowGroup::SumRow(int y, int left, int width, const std::array<sf::Vector2i, kGlows>& at,
                       const std::array<int, kGlows>& alphas)
{
    const int w = static_cast<int>(mMaskSize.x), h = static_cast<int>(mMaskSize.y);
    const std::size_t count = static_cast<std::size_t>(width);
    mSums.resize(count * 3);
    // The sums of the previous row must go, since AddStrengths only adds. Pixels of the box that
    // no glow covers stay 0.
    std::memset(mSums.data(), 0, count * 3 * sizeof(float));
    float* red = mSums.data();
    float* green = red + count;
    float* blue = green + count;
    const std::size_t plane = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (size_t k = 0; k < kGlows; ++k)
    {
        const int row = y - at[k].y;
        // Clips the glow to the row: with left 100, width 50 and a mask 100 wide at x = 80, it
        // runs from 100 to 150 and reading starts at mask column 20.
        const int from = std::max(left, at[k].x), to = std::min(left + width, at[k].x + w);
        if (alphas[k] == 0 || row < 0 || row >= h || to <= from)
            continue;
        const std::uint8_t* m = mStrengths.data() + plane * k + static_cast<std::size_t>(row) * w +
                                static_cast<std::size_t>(from - at[k].x);
        // Strength and alpha both run to 255, so dividing by 255 twice leaves the result in colour
        // levels. Strength 255, colour 200 and alpha 128 give about 100.4, which is packed as 100.
        const float scale = static_cast<float>(alphas[k]) / (255.f * 255.f);
        const std::size_t offset = static_cast<std::size_t>(from - left);
        AddStrengths(red + offset, green + offset, blue + offset, m, to - from,
                     static_cast<float>(mLevels[k][0]) * scale, static_cast<float>(mLevels[k][1]) * scale,
                     static_cast<float>(mLevels[k][2]) * scale);
    }
}

bool GlowGroup::AddLight(const std::array<Glow, kGlows>& glows, const sf::IntRect& area, bool bottomUp,
                         bool bgra, std::uint8_t* texels)
{
    // False means that no light was added and the caller has to draw the glows another way; the
    // planes are in memory only while composing on the CPU.
    if (!mOnCpu || mStrengths.empty() || area.width <= 0 || area.height <= 0)
        return false;
    std::array<sf::Vector2f, kGlows> corners{};
    for (size_t k = 0; k < kGlows; ++k)
        if (const sf::Sprite* sprite = glows[k].sprite)
        {
            // All glows are checked before the first texel is written, so a refusal leaves the
            // caller's texels as they were.
            if (!SparseSprite::TexelAligned(sprite->getTransform()))
                return false;
            corners[k] = sprite->getPosition() - sprite->getOrigin();
        }
    std::array<sf::Vector2i, kGlows> at{};
    std::array<int, kGlows> alphas{};
    sf::IntRect lit;
    // Nothing lit inside the area counts as success, as there is no light to add.
    if (!LitArea(glows, corners, area, at, alphas, lit))
        return true;
    // Rows follow each other without padding, so `texels` must hold area.width * area.height * 4
    // bytes.
    const std::size_t stride = static_cast<std::size_t>(area.width) * 4;
    for (int y = lit.top; y < lit.top + lit.height; ++y)
    {
        SumRow(y, lit.left, lit.width, at, alphas);
        // With the area's top at 10 and a height of 100, y = 10 goes to row 99 when the rows run
        // bottom up and to row 0 otherwise.
        const int row = bottomUp ? area.top + area.height - 1 - y : y - area.top;
        const float* red = mSums.data();
        const std::size_t count = static_cast<std::size_t>(lit.width);
        AddPackedRow(texels + static_cast<std::size_t>(row) * stride +
                         static_cast<std::size_t>(lit.left - area.left) * 4,
                     red, red + count, red + 2 * count, count, bgra);
    }
    return true;
}

} // namespace KV
