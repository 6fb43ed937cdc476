#pragma once

#include "Assets/FontAsset.h"
#include "Assets/MusicAsset.h"
#include "Assets/PakReader.h"
#include "Assets/ShaderAsset.h"
#include "Assets/SoundAsset.h"
#include "Assets/TextureAsset.h"
#include "Assets/TextureDecoder.h"

#include <SFML/Graphics/Sprite.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KV
{

class Core;

// The one registry of textures, sounds, music, fonts and shaders. Every request names a key
// and a file: the first request with a key creates and loads the asset, later ones return the
// same object (the file given then is ignored). Assets and the sprites handed out by
// TextureAsset::GetSprite live until the manager is destroyed at shut-down; callers never
// delete what they get. Main thread only.
class AssetManager
{
public:
    AssetManager() = default;
    ~AssetManager();
    AssetManager(const AssetManager&) = delete;
    AssetManager& operator=(const AssetManager&) = delete;

    void Init(Core* ptrCore);
    bool OpenTexturePak(const std::string& path);
    bool OpenShaderPak(const std::string& path, const std::string& key);

    // file: entry name inside the texture pack ("menulogo.png"); smooth: linear filtering.
    TextureAsset* LoadTexture(const std::string& key, const std::string& file, bool smooth,
                              TextureStorage storage = TextureStorage::Whole);
    // Registers a texture without decoding it, as if loaded and released: the screen that
    // needs it restores it (RestoreTextures). A file the pack lacks is loaded at once instead,
    // so that it fails and is reported as LoadTexture would.
    TextureAsset* RegisterTexture(const std::string& key, const std::string& file, bool smooth,
                                  TextureStorage storage = TextureStorage::Whole);
    // Decodes a picture of the texture pack into memory without making a texture of it (for
    // a screen that keeps only part of it); the prefetching decoder's copy when it has one.
    bool DecodePicture(const std::string& file, sf::Image& picture);
    // file: entry name inside the shader pack ("fade.fx"), a fragment shader.
    ShaderAsset* LoadShader(const std::string& key, const std::string& file);
    // file: a path relative to the working directory ("data/menuClick.wav").
    SoundAsset* LoadSound(const std::string& key, const std::string& file);
    MusicAsset* LoadMusic(const std::string& key, const std::string& file);
    FontAsset* LoadFont(const std::string& key, const std::string& file);

    // Frees or decodes again the pictures of registered textures (unknown keys are skipped):
    // screens not on show need not keep theirs decoded. Logs how many were touched; Release
    // returns how many it freed.
    int ReleaseTextures(const std::vector<std::string>& keys);
    void RestoreTextures(const std::vector<std::string>& keys);

    // Starts decoding these texture pack entries on the other cores, in this order, for the
    // LoadTexture calls that follow in the same order; EndPrefetch drops what was not asked for.
    // `ahead`: how many decoded pictures may wait (or be decoding) at a time.
    void PrefetchTextures(const std::vector<std::string>& files, unsigned int ahead = 2);
    // LoadTexture would not wait for the decoding of this prefetched entry.
    bool TextureReady(const std::string& file) { return mDecoder.Ready(file); }
    void EndPrefetch();

    // Already registered assets, or nullptr; these never load.
    SoundAsset* GetSound(const std::string& key) const;
    MusicAsset* GetMusic(const std::string& key) const;

    Core* pCore = nullptr;
    std::string mTexturePakPath;
    std::string mShaderPakPath;
    PakReader mTexturePak;
    PakReader mShaderPak;
    std::map<std::string, std::unique_ptr<TextureAsset>> mTextures;
    std::map<std::string, std::unique_ptr<SoundAsset>> mSounds;
    std::map<std::string, std::unique_ptr<MusicAsset>> mMusic;
    std::map<std::string, std::unique_ptr<FontAsset>> mFonts;
    std::map<std::string, std::unique_ptr<ShaderAsset>> mShaders;
    std::vector<std::unique_ptr<sf::Sprite>> mSprites;
    TextureDecoder mDecoder;

private:
    std::unique_ptr<TextureAsset> NewTexture(const std::string& file, bool smooth, TextureStorage storage);
};

} // namespace KV
