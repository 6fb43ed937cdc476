#include "screens/VeiledPicture.h"

#include "Classes/AssetManager.h"
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PixelMath.h"
#include "Effects/SparseSprite.h"

#include <algorithm>
#include <cmath>

namespace KV
{

namespace
{
// The size of what `placed` shows of its texture.
sf::Vector2u ShownSize(const sf::Sprite& placed)
{
    const sf::IntRect rect = placed.getTextureRect();
    return sf::Vector2u(static_cast<unsigned int>(std::abs(rect.width)),
                        static_cast<unsigned int>(std::abs(rect.height)));
}

// Upright at its own size on whole pixels, fully opaque white, under a veil neither clear nor
// black: where the veiled picture stands in for the veil and the picture.
bool StandsStill(const sf::Sprite& placed, sf::Uint8 veil)
{
    const sf::Vector2f corner = placed.getPosition() - placed.getOrigin();
    return veil != 0 && veil != 255 && placed.getRotation() == 0.f &&
           placed.getScale() == sf::Vector2f(1.f, 1.f) && placed.getColor() == sf::Color::White &&
           corner == SparseSprite::OnWholePixels(corner);
}
} // namespace

void VeiledPicture::Compose(sf::Image& picture, sf::Uint8 veil)
{
    const sf::Vector2u size = picture.getSize();
    if (size.x == 0 || size.y == 0)
        return;
    // In place: the image owns its pixels, and a copy of a picture the size of the tutorial's
    // would raise the game's peak memory by as much.
    auto* texels = const_cast<sf::Uint8*>(picture.getPixelsPtr());
    const std::size_t count = static_cast<std::size_t>(size.x) * size.y;
    SparseSprite::Premultiply(texels, count);
    // Black adds no colour; what of the veil shows through the picture adds to its alpha.
    for (std::size_t i = 0; i < count; ++i)
    {
        sf::Uint8& alpha = texels[i * 4 + 3];
        alpha = static_cast<sf::Uint8>(alpha + Div255((255u - alpha) * veil));
    }
}

bool VeiledPicture::Draw(sf::RenderTarget& target, const sf::Sprite& placed, const sf::Texture& veiled,
                         sf::Uint8 veil)
{
    if (!StandsStill(placed, veil) || veiled.getSize() != ShownSize(placed) ||
        !OpaqueDraw::ShowsOwnPixels(target))
        return false;
    const sf::Vector2f corner = placed.getPosition() - placed.getOrigin();
    // The veil in up to four rectangles around the picture: above, below, left and right of it.
    const sf::Vector2f size(target.getSize());
    const float left = std::max(0.f, corner.x), top = std::max(0.f, corner.y);
    const float right = std::min(size.x, corner.x + static_cast<float>(veiled.getSize().x));
    const float bottom = std::min(size.y, corner.y + static_cast<float>(veiled.getSize().y));
    const sf::Color black(0, 0, 0, veil);
    const auto fill = [&](float x0, float y0, float x1, float y1)
    {
        if (x1 > x0 && y1 > y0)
            LinearPath::FillRect(target, sf::FloatRect(x0, y0, x1 - x0, y1 - y0), black,
                                 sf::RenderStates(sf::BlendAlpha));
    };
    if (right <= left || bottom <= top)
        fill(0.f, 0.f, size.x, size.y); // the picture lies outside the window
    else
    {
        fill(0.f, 0.f, size.x, top);
        fill(0.f, bottom, size.x, size.y);
        fill(0.f, top, left, bottom);
        fill(right, top, size.x, bottom);
    }
    sf::Sprite picture(veiled);
    picture.setPosition(corner);
    SparseSprite::DrawWhole(target, picture,
                            sf::RenderStates(SparseSprite::ForPremultiplied(sf::BlendAlpha)));
    return true;
}

bool VeiledPicture::DrawOver(sf::RenderTarget& target, AssetManager& assets, const std::string& file,
                             const sf::Sprite& placed, sf::Uint8 veil)
{
    if (mFailed && file == mFile)
        return false;
    if (!mTexture || mVeil != veil || mFile != file)
    {
        // Worth making only for a picture that Draw would take.
        if (!StandsStill(placed, veil))
            return false;
        Release();
        mFile = file;
        // Decoded again rather than read back from the renderer, which would wait for the frame.
        sf::Image picture;
        auto texture = std::make_unique<sf::Texture>();
        const bool decoded = assets.DecodePicture(file, picture) && picture.getSize() == ShownSize(placed);
        if (decoded)
            Compose(picture, veil);
        if (!decoded || !LinearPath::Load(*texture, picture))
        {
            mFailed = true;
            return false;
        }
        texture->setSmooth(false);
        mTexture = std::move(texture);
        mVeil = veil;
    }
    return Draw(target, placed, *mTexture, veil);
}

void VeiledPicture::Release()
{
    mTexture.reset();
    mFile.clear();
    mVeil = -1;
    mFailed = false;
}

} // namespace KV
