#include "Classes/AssetManager.h"

#include "Classes/Core.h"

#include <cassert>
#include <new>

namespace KV
{

namespace
{
template <class Asset> void DeleteAll(std::map<std::string, Asset*>& assets)
{
    for (auto& entry : assets)
        delete entry.second;
    assets.clear();
}

template <class Asset> Asset* Find(const std::map<std::string, Asset*>& assets, const std::string& key)
{
    const auto it = assets.find(key);
    return it == assets.end() ? nullptr : it->second;
}
} // namespace

AssetManager::~AssetManager()
{
    DeleteAll(mTextures);
    DeleteAll(mMusic);
    DeleteAll(mSounds);
    DeleteAll(mFonts);
    DeleteAll(mShaders);
    for (sf::Sprite* sprite : mSprites)
        delete sprite;
    mSprites.clear();
    mTexturePak.Close();
    mShaderPak.Close();
    mTexturePakPath.clear();
    mShaderPakPath.clear();
}

void AssetManager::Init(Core* ptrCore)
{
    pCore = ptrCore;
    if (pCore)
        pCore->mLog << "AssetManager::Init() AssetManager has been initialized." << std::endl;
}

bool AssetManager::OpenTexturePak(const std::string& path)
{
    mTexturePakPath = path;
    return mTexturePak.Open(path);
}

bool AssetManager::OpenShaderPak(const std::string& path, const std::string& key)
{
    mShaderPakPath = path;
    const bool opened = mShaderPak.Open(path);
    mShaderPak.SetKey(key);
    return opened;
}

TextureAsset* AssetManager::LoadTexture(const std::string& key, const std::string& file, bool smooth)
{
    if (TextureAsset* existing = Find(mTextures, key))
        return existing;
    TextureAsset* asset = new (std::nothrow) TextureAsset(file);
    assert(asset != NULL && "AssetManager::LoadTexture() Out of memory creating the asset");
    asset->mSmooth = smooth;
    asset->mOwner = this;
    asset->Init(pCore);
    asset->LoadAsset(mTexturePak);
    mTextures[key] = asset;
    return asset;
}

void AssetManager::ReleaseTextures(const std::vector<std::string>& keys)
{
    int released = 0;
    for (const std::string& key : keys)
        if (TextureAsset* asset = Find(mTextures, key))
            if (asset->mLoaded && !asset->mReleased)
            {
                asset->Release();
                ++released;
            }
    if (released > 0 && pCore)
        pCore->mLog << "AssetManager::ReleaseTextures() Released " << released << " textures" << std::endl;
}

void AssetManager::RestoreTextures(const std::vector<std::string>& keys)
{
    int restored = 0;
    for (const std::string& key : keys)
        if (TextureAsset* asset = Find(mTextures, key))
            if (asset->mReleased)
            {
                asset->Restore(mTexturePak);
                ++restored;
            }
    if (restored > 0 && pCore)
        pCore->mLog << "AssetManager::RestoreTextures() Restored " << restored << " textures" << std::endl;
}

ShaderAsset* AssetManager::LoadShader(const std::string& key, const std::string& file)
{
    if (ShaderAsset* existing = Find(mShaders, key))
        return existing;
    ShaderAsset* asset = new (std::nothrow) ShaderAsset(file);
    assert(asset != NULL && "AssetManager::LoadShader() Out of memory creating the asset");
    asset->Init(pCore);
    asset->LoadAsset(mShaderPak);
    mShaders[key] = asset;
    return asset;
}

SoundAsset* AssetManager::LoadSound(const std::string& key, const std::string& file)
{
    if (SoundAsset* existing = Find(mSounds, key))
        return existing;
    // The asset's last-play clock starts here, with the asset.
    SoundAsset* asset = new (std::nothrow) SoundAsset(file);
    assert(asset != NULL && "AssetManager::LoadSound() Out of memory creating the asset");
    asset->Init(pCore);
    asset->LoadAsset();
    mSounds[key] = asset;
    return asset;
}

MusicAsset* AssetManager::LoadMusic(const std::string& key, const std::string& file)
{
    if (MusicAsset* existing = Find(mMusic, key))
        return existing;
    MusicAsset* asset = new (std::nothrow) MusicAsset(file);
    assert(asset != NULL && "AssetManager::LoadMusic() Out of memory creating the asset");
    asset->Init(pCore);
    asset->LoadAsset();
    mMusic[key] = asset;
    return asset;
}

FontAsset* AssetManager::LoadFont(const std::string& key, const std::string& file)
{
    if (FontAsset* existing = Find(mFonts, key))
        return existing;
    FontAsset* asset = new (std::nothrow) FontAsset(file);
    assert(asset != NULL && "AssetManager::LoadFont() Out of memory creating the asset");
    asset->Init(pCore);
    asset->LoadAsset();
    mFonts[key] = asset;
    return asset;
}

SoundAsset* AssetManager::GetSound(const std::string& key) const
{
    return Find(mSounds, key);
}

MusicAsset* AssetManager::GetMusic(const std::string& key) const
{
    return Find(mMusic, key);
}

} // namespace KV
