#include "Effects/TileAtlas.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace KV
{

namespace
{
constexpr int kBorder = 1;
} // namespace

bool TileAtlas::Pack(const TileLayout& layout)
{
    mSize = sf::Vector2u();
    mShifts.clear();
    const std::vector<sf::IntRect>& rects = layout.rects;
    if (layout.size.x == 0 || layout.size.y == 0)
        return false;
    // Shelves as wide as the picture (plus the borders of a rectangle that spans it), the
    // tallest rectangles first.
    const int width = static_cast<int>(layout.size.x) + 2 * kBorder;
    std::vector<std::size_t> order(rects.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rects[a].height > rects[b].height; });
    std::vector<sf::Vector2i> shifts(rects.size());
    int x = 0, shelfTop = 0, shelfHeight = 0;
    for (std::size_t i : order)
    {
        const int w = rects[i].width + 2 * kBorder, h = rects[i].height + 2 * kBorder;
        if (x + w > width)
        {
            shelfTop += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        shifts[i] = sf::Vector2i(x + kBorder - rects[i].left, shelfTop + kBorder - rects[i].top);
        x += w;
        shelfHeight = std::max(shelfHeight, h);
    }
    const int height = std::max(shelfTop + shelfHeight, 1);
    if (static_cast<int64_t>(width) * height >= static_cast<int64_t>(layout.size.x) * layout.size.y)
        return false;
    mSize = sf::Vector2u(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    mShifts = std::move(shifts);
    return true;
}

sf::Image TileAtlas::Compose(const sf::Image& picture, const TileLayout& layout) const
{
    const sf::Vector2u size = picture.getSize();
    std::vector<sf::Uint8> pixels(static_cast<std::size_t>(mSize.x) * mSize.y * 4, 0);
    const sf::Uint8* from = picture.getPixelsPtr();
    if (from && size == layout.size && mShifts.size() == layout.rects.size())
    {
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        for (std::size_t i = 0; i < layout.rects.size(); ++i)
        {
            const sf::IntRect& r = layout.rects[i];
            for (int y = r.top - kBorder; y < r.top + r.height + kBorder; ++y)
            {
                const int sy = std::min(std::max(y, 0), h - 1);
                sf::Uint8* row = &pixels[(static_cast<std::size_t>(y + mShifts[i].y) * mSize.x) * 4];
                for (int x = r.left - kBorder; x < r.left + r.width + kBorder; ++x)
                {
                    const int sx = std::min(std::max(x, 0), w - 1);
                    std::copy_n(from + (static_cast<std::size_t>(sy) * size.x + sx) * 4, 4,
                                row + static_cast<std::size_t>(x + mShifts[i].x) * 4);
                }
            }
        }
    }
    sf::Image image;
    image.create(mSize.x, mSize.y, pixels.data());
    return image;
}

} // namespace KV
