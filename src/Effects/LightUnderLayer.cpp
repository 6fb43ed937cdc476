#include "Effects/LightUnderLayer.h"

#include "Effects/LinearPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace KV
{

namespace
{
// What the lift adds (with the texel's alpha): the layer's colour turned over.
const char* const kLiftShader = R"(
uniform sampler2D texture;

void main()
{
    vec4 texel = texture2D(texture, gl_TexCoord[0].xy);
    gl_FragColor = vec4(1.0 - texel.rgb, texel.a) * gl_Color;
}
)";

// The same from a layer stored premultiplied (its colour already times its alpha, and so is
// the vertex colour it is drawn with): (1 - colour) x alpha is alpha - the stored colour.
const char* const kPremultipliedLiftShader = R"(
uniform sampler2D texture;

void main()
{
    vec4 texel = texture2D(texture, gl_TexCoord[0].xy);
    gl_FragColor = vec4((texel.a - texel.rgb) * gl_Color.rgb, texel.a * gl_Color.a);
}
)";

// The lift and the drop leave the frame's alpha as it is.
const sf::BlendMode kLiftBlend(sf::BlendMode::SrcAlpha, sf::BlendMode::One, sf::BlendMode::Add,
                               sf::BlendMode::Zero, sf::BlendMode::One, sf::BlendMode::Add);
const sf::BlendMode kDropBlend(sf::BlendMode::SrcAlpha, sf::BlendMode::One, sf::BlendMode::ReverseSubtract,
                               sf::BlendMode::Zero, sf::BlendMode::One, sf::BlendMode::Add);
} // namespace

bool LightUnderLayer::Build(const ShadeMap& shade)
{
    mLift.reset();
    mPremultipliedLift.reset();
    mShade = ShadeMap();
    mMarked.clear();
    mColumns = mRows = 0;
    if (!sf::Shader::isAvailable() || !shade.IsBuilt())
        return false;
    auto lift = std::make_unique<sf::Shader>();
    auto premultipliedLift = std::make_unique<sf::Shader>();
    if (!lift->loadFromMemory(kLiftShader, sf::Shader::Fragment) ||
        !premultipliedLift->loadFromMemory(kPremultipliedLiftShader, sf::Shader::Fragment))
        return false;
    lift->setUniform("texture", sf::Shader::CurrentTexture);
    premultipliedLift->setUniform("texture", sf::Shader::CurrentTexture);
    mLift = std::move(lift);
    mPremultipliedLift = std::move(premultipliedLift);
    mShade = shade;
    mColumns = (shade.Size().x + kCell - 1) / kCell;
    mRows = (shade.Size().y + kCell - 1) / kCell;
    mMarked.assign(static_cast<size_t>(mColumns) * mRows, false);
    return true;
}

float LightUnderLayer::ShareAt(const sf::Sprite& layer, const sf::Vector2f& at) const
{
    return mShade.LightAt(layer.getInverseTransform().transformPoint(at));
}

bool LightUnderLayer::Lift(sf::RenderTarget& target, SparseSprite& tiles, const sf::Sprite& layer,
                           const std::vector<sf::FloatRect>& bounds)
{
    if (!IsBuilt())
        return false;
    std::fill(mMarked.begin(), mMarked.end(), false);
    bool any = false;
    const sf::Transform& local = layer.getInverseTransform();
    for (const sf::FloatRect& b : bounds)
    {
        const sf::FloatRect r = local.transformRect(b);
        // The cells the rectangle reaches into, clipped to the picture.
        const float right = r.left + r.width, bottom = r.top + r.height;
        const sf::Vector2f size(mShade.Size());
        if (right <= 0.f || bottom <= 0.f || r.left >= size.x || r.top >= size.y)
            continue;
        // Clamped before the conversion, which is undefined for values an unsigned cannot hold.
        const auto cell = [](float v, unsigned int count)
        {
            const float last = static_cast<float>(count - 1);
            return static_cast<unsigned int>(std::min(last, std::max(0.f, v) / kCell));
        };
        const unsigned int x0 = cell(r.left, mColumns), x1 = cell(right, mColumns);
        const unsigned int y0 = cell(r.top, mRows), y1 = cell(bottom, mRows);
        for (unsigned int y = y0; y <= y1; ++y)
            for (unsigned int x = x0; x <= x1; ++x)
                mMarked[static_cast<size_t>(y) * mColumns + x] = true;
        any = true;
    }
    if (any)
        DrawMarked(target, tiles, layer, kLiftBlend);
    return any;
}

void LightUnderLayer::Drop(sf::RenderTarget& target, SparseSprite& tiles, const sf::Sprite& layer)
{
    if (IsBuilt())
        DrawMarked(target, tiles, layer, kDropBlend);
}

bool LightUnderLayer::KeepLiftPicture(const sf::Texture& layer)
{
    mLiftPicture.reset();
    if (!LinearPath::Enabled() || layer.getSize().x == 0 || layer.getSize().y == 0)
        return false;
    const sf::Image picture = layer.copyToImage();
    const sf::Vector2u size = picture.getSize();
    auto kept = std::make_unique<sf::Texture>();
    if (!kept->create(size.x, size.y))
        return false;
    LinearPath::PrepareTexture(*kept);
    // The texels are premultiplied: no colour exceeds its alpha. Worked out a few dozen rows at
    // a time, so that no second copy of the picture is held meanwhile.
    constexpr unsigned int kRowsAtOnce = 32;
    std::vector<sf::Uint8> rows(static_cast<std::size_t>(size.x) * kRowsAtOnce * 4);
    const sf::Uint8* texels = picture.getPixelsPtr();
    for (unsigned int top = 0; top < size.y; top += kRowsAtOnce)
    {
        const unsigned int count = std::min(kRowsAtOnce, size.y - top);
        const std::size_t first = static_cast<std::size_t>(top) * size.x * 4;
        const std::size_t bytes = static_cast<std::size_t>(count) * size.x * 4;
        for (std::size_t i = 0; i < bytes; i += 4)
        {
            const sf::Uint8* c = texels + first + i;
            const sf::Uint8 a = c[3];
            for (int channel = 0; channel < 3; ++channel)
                rows[i + channel] = static_cast<sf::Uint8>(a - std::min(c[channel], a));
            rows[i + 3] = a;
        }
        kept->update(rows.data(), size.x, count, 0, top);
    }
    kept->setSmooth(layer.isSmooth());
    mLiftPicture = std::move(kept);
    return true;
}

void LightUnderLayer::DrawMarked(sf::RenderTarget& target, SparseSprite& tiles, const sf::Sprite& layer,
                                 const sf::BlendMode& blend)
{
    // Whole tiles are drawn wherever a cell of theirs is marked, not the marked cells alone: each
    // rectangle costs the renderer a setup of its own, which for a cell outweighs its pixels, and
    // a tile was up to four of them (a row of tiles is one, see DrawTiles). Lifting a cell no
    // light falls on and dropping it again gives its pixels back exactly: over the composed
    // picture the lift never goes past full brightness, so nothing is clipped.
    const auto marked = [this](const sf::IntRect& square)
    {
        // Every cell the square reaches into.
        const auto first = [](int v) { return static_cast<unsigned int>(std::max(0, v)) / kCell; };
        const auto end = [](int v, unsigned int count)
        { return std::min(count, (static_cast<unsigned int>(std::max(0, v)) + kCell - 1) / kCell); };
        for (unsigned int y = first(square.top); y < end(square.top + square.height, mRows); ++y)
            for (unsigned int x = first(square.left); x < end(square.left + square.width, mColumns); ++x)
                if (mMarked[static_cast<size_t>(y) * mColumns + x])
                    return true;
        return false;
    };
    sf::RenderStates states(blend);
    states.shader = mLift.get();
    const sf::Texture* texture = layer.getTexture();
    if (tiles.IsPremultiplied() && mLiftPicture && texture && mLiftPicture->getSize() == texture->getSize())
    {
        // The kept lift, texel for texel where the layer's own would be read.
        sf::Sprite lift(layer);
        lift.setTexture(*mLiftPicture);
        tiles.DrawTiles(target, lift, 0, marked, sf::RenderStates(SparseSprite::ForPremultiplied(blend)));
        return;
    }
    if (tiles.IsPremultiplied())
    {
        states.blendMode = SparseSprite::ForPremultiplied(blend);
        states.shader = mPremultipliedLift.get();
    }
    tiles.DrawTiles(target, layer, 0, marked, states);
}

} // namespace KV
