#pragma once

#include "Effects/AlphaMask.h"
#include "Effects/ShadeMap.h"
#include "Effects/SparseSprite.h"
#include "Effects/TileAtlas.h"
#include "Interfaces/TAsset.h"

#include <SFML/Graphics.hpp>

#include <memory>

namespace KV
{

class AssetManager;
class PakReader;
class TextureDecoder;

// How a decoded picture is kept: whole, or (for a picture drawn only through its filled tiles,
// see BuildTiles) as only its filled rectangles packed into a smaller texture (see TileAtlas).
// A packed picture must be drawn through the tiles it builds, never as a plain sprite.
// PremultipliedTiles is FilledTiles with, under a software renderer (LinearPath on), each
// texel's colour multiplied by its alpha. Drawn upright on whole pixels, blended over the
// frame, such a picture goes through the renderer's own loop for premultiplied texels instead
// of its shaded fast path: about a quarter less a pixel (bench/draw_bench), within a level of the
// same frame. Its tiles know and draw it so (SparseSprite::SetPremultiplied); only pictures
// drawn over the frame (alpha, additive or opaque blending) may be stored so. FilledArea keeps
// the rectangle around all the filled tiles instead, whole within it: a picture drawn turned can
// then be read along a slant across its tiles (SparseSprite::DrawTurnedInCells), which tiles
// packed apart cannot give.
enum class TextureStorage
{
    Whole,
    FilledTiles,
    PremultipliedTiles,
    FilledArea
};

// A texture from the texture pack (or, in the plain variant, from a file under "data/").
class TextureAsset : public TAsset<sf::Texture>
{
public:
    explicit TextureAsset(const std::string& filename);

    void LoadAsset() override;
    virtual void LoadAsset(PakReader& reader);

    // A new sprite showing the whole texture, owned by the asset manager (never delete it).
    // With centerOrigin the origin is the texture's centre, otherwise its top-left corner.
    // On a texture that failed to load this logs, asks the core to quit with -2 and returns
    // an empty placeholder sprite that draws nothing, so that a caller which does not check
    // cannot crash the last frame before the game ends.
    sf::Sprite* GetSprite(bool centerOrigin);

    // Frees the decoded picture while no screen shows it. The texture object itself stays, so
    // every sprite made from it stays valid; it must not be drawn until Restore.
    void Release();
    // Decodes the picture again after Release (or for the first time after Defer); nothing
    // otherwise.
    void Restore(PakReader& reader);
    // Known but not decoded yet, as if released: the first Restore decodes it.
    void Defer();

    // Finds the picture's filled tiles from the mask kept since decoding (a read-back from the
    // renderer only when there is none). A picture packed as its filled tiles has its tiles
    // already, found with the default tile size and margins.
    void BuildTiles(SparseSprite& tiles, unsigned int tile = 32, unsigned int marginX = 1,
                    unsigned int marginY = 1) const;

    // The picture's size in texels (the texture's own size is smaller when it is packed).
    sf::Vector2u PictureSize() const { return mPictureSize; }
    // Kept as only its filled rectangles since the last decoding.
    bool Packed() const { return mPacked; }
    // Its colours multiplied by alpha since the last decoding (see TextureStorage).
    bool Premultiplied() const { return mPremultiplied; }

    bool mSmooth = false;
    // Asked for before the first decoding; a picture that packing would not make smaller is
    // kept whole all the same.
    TextureStorage mStorage = TextureStorage::Whole;
    bool mReleased = false;
    // Which texels of the picture hold anything, from its decoded pixels (for tiled drawing).
    AlphaMask mMask;
    // A picture kept as its filled tiles: its alpha every 16 texels, from its decoded pixels
    // (for light drawn beneath it, see LightUnderLayer; a few kilobytes).
    ShadeMap mShade;
    // Pictures decoded ahead on other threads, when the manager has started such a run.
    TextureDecoder* mDecoder = nullptr;
    // The manager whose sprite list receives the sprites; the core's asset manager when unset.
    AssetManager* mOwner = nullptr;

private:
    // Picture from the decoder when it has it, otherwise read and decoded here; the texture
    // and the mask from it. False when the entry is missing or undecodable.
    bool Decode(PakReader& reader);
    // The texture from the decoded picture (and its mask), whole or packed.
    bool Upload(const sf::Image& picture);

    sf::Vector2u mPictureSize;
    TileLayout mLayout;
    TileAtlas mAtlas;
    // Per rectangle of mLayout: where its texels sit in the texture minus where they sit in the
    // picture.
    std::vector<sf::Vector2i> mShifts;
    bool mPacked = false;
    bool mPremultiplied = false;
    sf::Sprite* AdoptSprite(std::unique_ptr<sf::Sprite> sprite);
};

} // namespace KV
