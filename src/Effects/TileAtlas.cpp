/*
 * Chooses places in a smaller texture for a layout's rectangles, then copies their texels there.
 * Pack tries several shelf widths through Shelve and keeps the size and shifts of the smallest
 * result. Compose relies on those shifts, so it must follow a successful Pack with the same
 * layout. A shift is added to a picture position to get the packed one.
 */
#include "Effects/TileAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace KV
{

namespace
{
constexpr int kBorder = 1;
} // namespace

namespace
{
// Shelves of the given width, the tallest rectangles first; the height they take.
int Shelve(const std::vector<sf::IntRect>& rects, const std::vector<std::size_t>& order, int width,
           std::vector<sf::Vector2i>& shifts)
{
    // Clears what an earlier width left, since Pack hands the same vector to each trial.
    shifts.assign(rects.size(), sf::Vector2i());
    int x = 0, shelfTop = 0, shelfHeight = 0;
    for (std::size_t i : order)
    {
        // The border counts on both sides, so neighbouring rectangles never share a border texel.
        const int w = rects[i].width + 2 * kBorder, h = rects[i].height + 2 * kBorder;
        if (x + w > width)
        {
            shelfTop += shelfHeight;
            x = 0;
            shelfHeight = 0;
        }
        // A 40 x 20 rectangle at (200, 100), placed first, gets the shift (-199, -99): its corner
        // lands on (1, 1), leaving row 0 and column 0 for its border.
        shifts[i] = sf::Vector2i(x + kBorder - rects[i].left, shelfTop + kBorder - rects[i].top);
        x += w;
        shelfHeight = std::max(shelfHeight, h);
    }
    // At least one row, so that a layout without rectangles still gives a texture with a height.
    return std::max(shelfTop + shelfHeight, 1);
}
} // namespace

bool TileAtlas::Pack(const TileLayout& layout)
{
    mSize = sf::Vector2u();
    mShifts.clear();
    const std::vector<sf::IntRect>& rects = layout.rects;
    if (layout.size.x == 0 || layout.size.y == 0)
        return false;
    std::vector<std::size_t> order(rects.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // With the tallest first, the rectangle that opens a shelf sets its height and later ones fit
    // under it.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return rects[a].height > rects[b].height; });
    // A few shelf widths, from about square to as wide as the picture (plus the borders of a
    // rectangle that spans it); the smallest texture wins.
    int widest = 1;
    double area = 0.0;
    for (const sf::IntRect& r : rects)
    {
        widest = std::max(widest, r.width + 2 * kBorder);
        area += static_cast<double>(r.width + 2 * kBorder) * (r.height + 2 * kBorder);
    }
    const int full = static_cast<int>(layout.size.x) + 2 * kBorder;
    const int64_t tallest = static_cast<int64_t>(sf::Texture::getMaximumSize());
    // Starting from the picture's own area makes a packing of equal size count as a failure.
    int64_t best = static_cast<int64_t>(layout.size.x) * layout.size.y;
    bool packed = false;
    std::vector<sf::Vector2i> shifts;
    for (double factor : {1.0, 1.25, 1.5, 2.0, 0.0})
    {
        // With an area of 10000, a widest rectangle of 130 and a full width of 180, the widths
        // tried are 130, 130, 150, 180 and 180.
        const int width =
            factor > 0.0
                ? std::min(full, std::max(widest, static_cast<int>(std::ceil(std::sqrt(area) * factor))))
                : full;
        const int height = Shelve(rects, order, width, shifts);
        if (static_cast<int64_t>(width) * height < best && height <= tallest && width <= tallest)
        {
            best = static_cast<int64_t>(width) * height;
            mSize = sf::Vector2u(static_cast<unsigned int>(width), static_cast<unsigned int>(height));
            mShifts = shifts;
            packed = true;
        }
    }
    return packed;
}

sf::Image TileAtlas::Compose(const sf::Image& picture, const TileLayout& layout, bool premultiplied) const
{
    const sf::Vector2u size = picture.getSize();
    std::vector<sf::Uint8> pixels(static_cast<std::size_t>(mSize.x) * mSize.y * 4, 0);
    const sf::Uint8* from = picture.getPixelsPtr();
    // A layout other than the packed one would index the shifts wrongly, so a mismatch leaves the
    // image transparent.
    if (from && size == layout.size && mShifts.size() == layout.rects.size())
    {
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        for (std::size_t i = 0; i < layout.rects.size(); ++i)
        {
            const sf::IntRect& r = layout.rects[i];
            for (int y = r.top - kBorder; y < r.top + r.height + kBorder; ++y)
            {
                // For a rectangle touching the picture's top, y starts at -1 and reads row 0
                // again.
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
    if (premultiplied)
        SparseSprite::Premultiply(pixels.data(), pixels.size() / 4);
    sf::Image image;
    image.create(mSize.x, mSize.y, pixels.data());
    return image;
}

} // namespace KV
