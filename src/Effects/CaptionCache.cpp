#include "Effects/CaptionCache.h"

#include "Effects/BandCache.h"
#include "Effects/LinearPath.h"
#include "Effects/PlainTexture.h"

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{
// Room to spare around the captions when the texture is made, so that a score or a clock
// growing by a digit does not make a new one.
constexpr int kSpare = 32;

sf::IntRect RoundedOut(const sf::FloatRect& r)
{
    // A pixel is filled when its centre lies inside a glyph's rectangle; one more on every side
    // for a rectangle's edge landing exactly on a centre.
    const int left = static_cast<int>(std::floor(r.left)) - 1;
    const int top = static_cast<int>(std::floor(r.top)) - 1;
    const int right = static_cast<int>(std::ceil(r.left + r.width)) + 1;
    const int bottom = static_cast<int>(std::ceil(r.top + r.height)) + 1;
    return sf::IntRect(left, top, right - left, bottom - top);
}

sf::IntRect Joined(const sf::IntRect& a, const sf::IntRect& b)
{
    const int left = std::min(a.left, b.left);
    const int top = std::min(a.top, b.top);
    const int right = std::max(a.left + a.width, b.left + b.width);
    const int bottom = std::max(a.top + a.height, b.top + b.height);
    return sf::IntRect(left, top, right - left, bottom - top);
}

// Overlapping areas joined until none overlap. A pass joins every pair it meets; one grown by
// a join may reach an area it has passed, so passes go on until one joins nothing.
std::vector<sf::IntRect> Merged(std::vector<sf::IntRect> areas)
{
    for (bool joined = true; joined;)
    {
        joined = false;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size();)
                if (areas[i].intersects(areas[j]))
                {
                    areas[i] = Joined(areas[i], areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
                else
                    ++j;
    }
    return areas;
}
} // namespace

bool CaptionCache::Shown::operator==(const Shown& other) const
{
    const float* a = transform.getMatrix();
    const float* b = other.transform.getMatrix();
    return font == other.font && string == other.string && size == other.size && style == other.style &&
           fill == other.fill && outline == other.outline && outlineThickness == other.outlineThickness &&
           letterSpacing == other.letterSpacing && lineSpacing == other.lineSpacing &&
           std::equal(a, a + 16, b);
}

CaptionCache::Shown CaptionCache::Describe(const sf::Text& label)
{
    return Shown{label.getFont(),
                 label.getString(),
                 label.getCharacterSize(),
                 label.getStyle(),
                 label.getFillColor(),
                 label.getOutlineColor(),
                 label.getOutlineThickness(),
                 label.getLetterSpacing(),
                 label.getLineSpacing(),
                 label.getTransform()};
}

bool CaptionCache::SameShapes(const std::vector<sf::VertexArray>& a, const std::vector<sf::VertexArray>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].getPrimitiveType() != b[i].getPrimitiveType() ||
            a[i].getVertexCount() != b[i].getVertexCount())
            return false;
        for (size_t k = 0; k < a[i].getVertexCount(); ++k)
            if (a[i][k].position != b[i][k].position || a[i][k].color != b[i][k].color)
                return false;
    }
    return true;
}

bool CaptionCache::Refresh(const std::vector<sf::Text>& labels, const std::vector<sf::VertexArray>& shapes)
{
    std::vector<Shown> shown;
    shown.reserve(labels.size());
    for (const sf::Text& label : labels)
        shown.push_back(Describe(label));
    if (mTarget && shown == mShown && SameShapes(shapes, mShownShapes))
        return true;

    // The areas the labels and shapes fill, and the one rectangle that holds them all.
    std::vector<sf::IntRect> areas;
    for (const sf::Text& label : labels)
        areas.push_back(RoundedOut(label.getGlobalBounds()));
    for (const sf::VertexArray& shape : shapes)
        if (shape.getVertexCount() > 0)
            areas.push_back(RoundedOut(shape.getBounds()));
    areas = Merged(std::move(areas));
    sf::IntRect all;
    for (size_t i = 0; i < areas.size(); ++i)
        all = i == 0 ? areas[i] : Joined(all, areas[i]);

    const sf::Vector2u needed(static_cast<unsigned int>(std::max(all.width, 1)),
                              static_cast<unsigned int>(std::max(all.height, 1)));
    if (!mTarget || mTarget->getSize().x < needed.x || mTarget->getSize().y < needed.y)
    {
        mTarget = std::make_unique<sf::RenderTexture>();
        if (!mTarget->create(needed.x + kSpare, needed.y + kSpare))
        {
            mTarget.reset();
            mShown.clear();
            mShownShapes.clear();
            mAreas.clear();
            return false;
        }
        LinearPath::Prepare(*mTarget);
    }
    // Window pixel (x, y) is the texture's texel (x - left, y - top): a shift by whole pixels,
    // so every glyph is filtered exactly as it would be in the window.
    mOrigin = sf::Vector2i(all.left, all.top);
    const sf::Vector2f size(mTarget->getSize());
    mTarget->setView(
        sf::View(sf::FloatRect(static_cast<float>(all.left), static_cast<float>(all.top), size.x, size.y)));
    mTarget->clear(sf::Color::Transparent);
    // Drawn with the usual alpha blending over transparent texels, each texel's colour comes out
    // multiplied by its alpha: a picture to lay over the frame premultiplied.
    for (const sf::Text& label : labels)
        mTarget->draw(label);
    for (const sf::VertexArray& shape : shapes)
        mTarget->draw(shape);
    mTarget->display();
    mShown = std::move(shown);
    mShownShapes = shapes;
    mAreas = std::move(areas);
    ++mRedraws;
    return true;
}

void CaptionCache::Draw(sf::RenderTarget& target, const sf::Vector2i& offset) const
{
    if (!mTarget)
        return;
    const sf::Texture& texture = mTarget->getTexture();
    for (const sf::IntRect& area : mAreas)
    {
        sf::Sprite piece(texture,
                         sf::IntRect(area.left - mOrigin.x, area.top - mOrigin.y, area.width, area.height));
        piece.setPosition(static_cast<float>(area.left + offset.x), static_cast<float>(area.top + offset.y));
        sf::RenderStates states(BandCache::kPremultipliedOver);
        PlainTexture::Apply(states, &texture, sf::Color::White, true);
        LinearPath::DrawSprite(target, piece, states);
    }
}

void CaptionCache::Release()
{
    mTarget.reset();
    mShown.clear();
    mShownShapes.clear();
    mAreas.clear();
}

} // namespace KV
