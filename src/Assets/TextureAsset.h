#pragma once

#include "Interfaces/TAsset.h"

#include <SFML/Graphics.hpp>

#include <memory>

namespace KV
{

class AssetManager;
class PakReader;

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
    // Decodes the picture again after Release; nothing otherwise.
    void Restore(PakReader& reader);

    bool mSmooth = false;
    bool mReleased = false;
    // The manager whose sprite list receives the sprites; the core's asset manager when unset.
    AssetManager* mOwner = nullptr;

private:
    sf::Sprite* AdoptSprite(std::unique_ptr<sf::Sprite> sprite);
};

} // namespace KV
