/*
 * Turns picture entries into textures and hands out sprites and tiles for them. Loading from a
 * pack runs through Decode, which takes the pixels from the background decoder or reads them
 * itself, and then Upload, which stores them whole or packed. Release empties the texture object
 * and Restore fills the same object again by the same path, so sprites made earlier keep pointing
 * at it. Sprites and tiles use the coordinates of the full picture even when the texture holds
 * less of it.
 */
#include "Assets/TextureAsset.h"

#include "Assets/ImageDecode.h"
#include "Assets/PakReader.h"
#include "Assets/TextureDecoder.h"
#include "Classes/AssetManager.h"
#include "Effects/LinearPath.h"

#include <iostream>
#include <memory>

namespace KV
{

TextureAsset::TextureAsset(const std::string& filename) : TAsset<sf::Texture>(filename) {}

void TextureAsset::LoadAsset()
{
    if (mLoaded)
        return;
    mAsset = std::make_unique<sf::Texture>();
    mAsset->setSmooth(mSmooth);
    // The stored name itself is changed, so the log and the error report show the path that was
    // tried. A name that already starts with the folder is left as it is.
    if (mFilename.compare(0, 5, "data/") != 0)
        mFilename = "data/" + mFilename;
    Log("TextureAsset::LoadAsset() Loading asset with filename: " + mFilename);
    mLoaded = mAsset->loadFromFile(mFilename);
    mPictureSize = mAsset->getSize();
    if (!mLoaded)
        ReportMissingAsset(pCore, "TextureAsset::LoadAsset() File missing, filename: ", mFilename, true);
}

void TextureAsset::LoadAsset(PakReader& reader)
{
    if (mLoaded)
        return;
    mAsset = std::make_unique<sf::Texture>();
    mAsset->setSmooth(mSmooth);
    Log("TextureAsset::LoadAsset(Pak) Loading asset with filename: " + mFilename);
    mLoaded = Decode(reader);
    if (!mLoaded)
        ReportMissingAsset(pCore, "TextureAsset::LoadAsset(Pak) File missing, filename: ", mFilename, true);
}

bool TextureAsset::Decode(PakReader& reader)
{
    TextureDecoder::Picture picture;
    if (mDecoder && mDecoder->Take(mFilename, picture))
    {
        // The mask has to be in place before Upload, which cuts the tile layout from it.
        mMask = std::move(picture.mask);
        return Upload(picture.image);
    }
    if (!reader.OpenEntry(mFilename))
    {
        std::cout << "File not found" << std::endl;
        return false;
    }
    sf::Image image;
    if (!DecodeImage(reader, image))
        return false;
    mMask = AlphaMask(image);
    return Upload(image);
}

bool TextureAsset::Upload(const sf::Image& picture)
{
    mPictureSize = picture.getSize();
    // Reset first because Upload runs again on each Restore, and a picture that ends up whole must
    // not keep the packed state of an earlier decoding.
    mPacked = false;
    const bool tiled = mStorage != TextureStorage::Whole;
    mPremultiplied = mStorage == TextureStorage::PremultipliedTiles && LinearPath::Enabled();
    // The mask and the shade come from the picture as painted, whatever is stored.
    if (tiled)
        mShade.Build(picture);
    if (tiled && !mMask.Empty())
    {
        mLayout = TileLayout::FromMask(mMask);
        // The margin keeps the squares a turned picture is drawn in within the texture (they
        // reach up to a square and a turned tile's corner past a tile: see DrawTurnedInCells).
        const TileLayout stored = mStorage == TextureStorage::FilledArea ? mLayout.Enclosing(32) : mLayout;
        // When Pack refuses, mPacked stays false and the picture is stored whole at the end of the
        // method.
        if (mAtlas.Pack(stored))
        {
            // BuildTiles pairs each rectangle of mLayout with one entry of mShifts, so the two
            // must have the same length. If the single area moved by (-64, -32) and the layout has
            // five rectangles, five copies of that shift are stored.
            mPacked = true;
            // Kept as one area, every rectangle of the picture moves by that area's shift.
            mShifts = mStorage == TextureStorage::FilledArea && !mAtlas.Shifts().empty()
                          ? std::vector<sf::Vector2i>(mLayout.rects.size(), mAtlas.Shifts().front())
                          : mAtlas.Shifts();
            return LinearPath::Load(*mAsset, mAtlas.Compose(picture, stored, mPremultiplied));
        }
    }
    // Reached when no tiles were asked for, when the mask is empty or when packing was refused.
    // The colours still follow mPremultiplied here, so the flag BuildTiles passes on matches the
    // stored texels.
    return LinearPath::Load(*mAsset, mPremultiplied ? SparseSprite::Premultiplied(picture) : picture);
}

void TextureAsset::BuildTiles(SparseSprite& tiles, unsigned int tile, unsigned int marginX,
                              unsigned int marginY) const
{
    if (mPacked)
        tiles.Build(mLayout, mShifts);
    else if (!mMask.Empty())
        tiles.Build(mMask, tile, marginX, marginY);
    else if (mAsset)
        tiles.Build(*mAsset, tile, marginX, marginY);
    tiles.SetPremultiplied(mPremultiplied);
}

void TextureAsset::Release()
{
    if (!mLoaded || !mAsset || mReleased)
        return;
    *mAsset = sf::Texture();
    // Assigning a fresh texture also replaces its smooth setting, so it is set again.
    mAsset->setSmooth(mSmooth);
    mReleased = true;
}

// Leaves mLoaded untouched, so a new asset still counts as not loaded until Restore has decoded
// it; GetSprite before that takes its failure path.
void TextureAsset::Defer()
{
    mAsset = std::make_unique<sf::Texture>();
    mAsset->setSmooth(mSmooth);
    mReleased = true;
}

void TextureAsset::Restore(PakReader& reader)
{
    if (!mReleased)
        return;
    // Cleared before the outcome is known: after a failed decoding, another Restore returns at
    // once and does not report the same picture again.
    mReleased = false;
    mLoaded = Decode(reader);
    mAsset->setSmooth(mSmooth);
    if (!mLoaded)
        ReportMissingAsset(pCore, "TextureAsset::LoadAsset(Pak) File missing, filename: ", mFilename, true);
}

sf::Sprite* TextureAsset::AdoptSprite(std::unique_ptr<sf::Sprite> sprite)
{
    AssetManager* owner = mOwner ? mOwner : (pCore ? pCore->GetAssetManager() : nullptr);
    assert(owner != NULL && "TextureAsset::GetSprite() No asset manager to own the sprite");
    owner->mSprites.push_back(std::move(sprite));
    return owner->mSprites.back().get();
}

sf::Sprite* TextureAsset::GetSprite(bool centerOrigin)
{
    if (!mLoaded)
    {
        Log("TextureAsset::GetSprite() Asset has not been loaded");
        if (pCore)
            pCore->Quit(-2);
        // An empty texture (or none) draws nothing; the game ends after this frame.
        return AdoptSprite(mAsset ? std::make_unique<sf::Sprite>(*mAsset) : std::make_unique<sf::Sprite>());
    }
    assert(mAsset != NULL && "TextureAsset::GetSprite() Asset not intialised");
    sf::Sprite* sprite = AdoptSprite(std::make_unique<sf::Sprite>(*mAsset));
    // A packed picture's sprite still spans the whole picture: its bounds, origin and the
    // tiles drawn for it are in the picture's texels.
    if (mPacked)
        sprite->setTextureRect(
            sf::IntRect(0, 0, static_cast<int>(mPictureSize.x), static_cast<int>(mPictureSize.y)));
    if (centerOrigin)
    {
        // A packed texture's own size would put the centre in the wrong place. A 640 by 480
        // picture gets the origin (320, 240) however small its texture is.
        const sf::Vector2u size = mPacked ? mPictureSize : mAsset->getSize();
        sprite->setOrigin(static_cast<float>(size.x) / 2.f, static_cast<float>(size.y) / 2.f);
    }
    return sprite;
}

} // namespace KV
