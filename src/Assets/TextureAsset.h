#pragma once

#include "Effects/AlphaMask.h"
#include "Effects/SparseSprite.h"
#include "Interfaces/TAsset.h"

#include <SFML/Graphics.hpp>

#include <memory>

namespace KV
{

class AssetManager;
class PakReader;
class TextureDecoder;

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
    // renderer only when there is none).
    void BuildTiles(SparseSprite& tiles, unsigned int tile = 32, unsigned int marginX = 1,
                    unsigned int marginY = 1) const;

    bool mSmooth = false;
    bool mReleased = false;
    // Which texels of the picture hold anything, from its decoded pixels (for tiled drawing).
    AlphaMask mMask;
    // Pictures decoded ahead on other threads, when the manager has started such a run.
    TextureDecoder* mDecoder = nullptr;
    // The manager whose sprite list receives the sprites; the core's asset manager when unset.
    AssetManager* mOwner = nullptr;

private:
    // Picture from the decoder when it has it, otherwise read and decoded here; the texture
    // and the mask from it. False when the entry is missing or undecodable.
    bool Decode(PakReader& reader);
    sf::Sprite* AdoptSprite(std::unique_ptr<sf::Sprite> sprite);
};

} // namespace KV
