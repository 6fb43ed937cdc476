/*
 * Owns the game's assets by key, together with the two packs that textures and shaders are read
 * from. A load request returns the asset already held under its key, or creates, initialises,
 * loads and registers a new one. Textures can also be registered undecoded, released and restored
 * in groups, with the decoder working ahead while this thread uploads. Callers receive plain
 * pointers that stay owned here.
 */
#include "Classes/AssetManager.h"

#include "Assets/ImageDecode.h"
#include "Classes/Core.h"
#include "Platform/Platform.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <thread>

namespace KV
{

namespace
{
// Gives null for an unknown key, which the load methods take as the signal to create the asset.
template <class Asset>
Asset* Find(const std::map<std::string, std::unique_ptr<Asset>>& assets, const std::string& key)
{
    const auto it = assets.find(key);
    return it == assets.end() ? nullptr : it->second.get();
}

// Creates, loads and registers an asset under key; the first request of a key wins.
template <class Asset, class... Source>
Asset* Register(std::map<std::string, std::unique_ptr<Asset>>& assets, const std::string& key,
                std::unique_ptr<Asset> asset, Core* core, Source&... source)
{
    Asset* raw = asset.get();
    // Init comes before loading because the assets report a missing file through the core they
    // were given.
    raw->Init(core);
    raw->LoadAsset(source...);
    // Registered even when loading failed, so later requests for the key get the same failed asset
    // and the file is not tried again.
    assets[key] = std::move(asset);
    return raw;
}
} // namespace

AssetManager::~AssetManager()
{
    // A fixed order before the packs close. Sprites only point at their textures and never
    // touch them when they go.
    mTextures.clear();
    mMusic.clear();
    mSounds.clear();
    mFonts.clear();
    mShaders.clear();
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

// The path and the key are stored whether or not the pack opens; the result tells about the
// opening alone.
bool AssetManager::OpenShaderPak(const std::string& path, const std::string& key)
{
    mShaderPakPath = path;
    const bool opened = mShaderPak.Open(path);
    mShaderPak.SetKey(key);
    return opened;
}

// For a key already held, the file, smoothing and storage arguments are ignored.
TextureAsset* AssetManager::LoadTexture(const std::string& key, const std::string& file, bool smooth,
                                        TextureStorage storage)
{
    if (TextureAsset* existing = Find(mTextures, key))
        return existing;
    return Register(mTextures, key, NewTexture(file, smooth, storage), pCore, mTexturePak);
}

// The settings are filled in before anything is decoded, because loading reads them. The decoder
// is attached even when no run is active; its Take then returns false and the asset reads the pack
// itself.
std::unique_ptr<TextureAsset> AssetManager::NewTexture(const std::string& file, bool smooth, TextureStorage storage)
{
    auto asset = std::make_unique<TextureAsset>(file);
    asset->mSmooth = smooth;
    asset->mStorage = storage;
    asset->mOwner = this;
    asset->mDecoder = &mDecoder;
    return asset;
}

// Unknown keys and textures not loaded or already released are skipped, so a key listed twice
// counts once in the result.
int AssetManager::ReleaseTextures(const std::vector<std::string>& keys)
{
    int released = 0;
    for (const std::string& key : keys)
        if (TextureAsset* asset = Find(mTextures, key))
            if (asset->mLoaded && !asset->mReleased)
            {
                asset->Release();
                ++released;
            }
    if (released > 0)
        Platform::ReturnFreedMemory();
    if (released > 0 && pCore)
        pCore->mLog << "AssetManager::ReleaseTextures() Released " << released << " textures" << std::endl;
    return released;
}

void AssetManager::RestoreTextures(const std::vector<std::string>& keys)
{
    // The textures are collected first so that the decoder can be given the whole list before the
    // first upload. A key listed twice is harmless: the second Restore finds nothing released, and
    // the decoder skips the repeated file.
    std::vector<TextureAsset*> released;
    std::vector<std::string> files;
    for (const std::string& key : keys)
        if (TextureAsset* asset = Find(mTextures, key))
            if (asset->mReleased)
            {
                released.push_back(asset);
                files.push_back(asset->mFilename);
            }
    // For a single picture there is nothing to decode in parallel, so Restore reads it directly.
    if (released.size() > 1)
        PrefetchTextures(files);
    // Restored in the order of the file list. Workers stop claiming once enough pictures wait, so
    // asking for a later one first would find it unclaimed and decode it on this thread.
    for (TextureAsset* asset : released)
        asset->Restore(mTexturePak);
    // Also ends a run the caller had started through PrefetchTextures, even when nothing was
    // released.
    EndPrefetch();
    // The decoder's buffers are gone now too.
    if (!released.empty())
        Platform::ReturnFreedMemory();
    if (!released.empty() && pCore)
        pCore->mLog << "AssetManager::RestoreTextures() Restored " << released.size() << " textures"
                    << std::endl;
}

void AssetManager::PrefetchTextures(const std::vector<std::string>& files, unsigned int ahead)
{
    // The main thread uploads while the others decode; one worker would leave a core idle.
    // Two decoded pictures waiting (the default) keep the workers busy without holding much
    // memory.
    const unsigned int cores = std::max(2u, std::thread::hardware_concurrency());
    mDecoder.Start(mTexturePak, files, cores, ahead);
}

void AssetManager::EndPrefetch()
{
    mDecoder.Stop();
}

TextureAsset* AssetManager::RegisterTexture(const std::string& key, const std::string& file, bool smooth,
                                            TextureStorage storage)
{
    if (TextureAsset* existing = Find(mTextures, key))
        return existing;
    // A file the pack does not list is loaded at once, so its absence is reported now and not at
    // the first Restore.
    if (!mTexturePak.Has(file))
        return LoadTexture(key, file, smooth, storage);
    std::unique_ptr<TextureAsset> asset = NewTexture(file, smooth, storage);
    asset->Init(pCore);
    asset->Defer();
    // Fetched before the move, which leaves the local pointer empty.
    TextureAsset* raw = asset.get();
    mTextures[key] = std::move(asset);
    return raw;
}

// Gives the pixels to the caller without registering a texture. A picture decoded ahead is used up
// by this, so a second call for the same file reads the pack.
bool AssetManager::DecodePicture(const std::string& file, sf::Image& picture)
{
    TextureDecoder::Picture decoded;
    if (mDecoder.Take(file, decoded))
    {
        picture = std::move(decoded.image);
        return true;
    }
    return mTexturePak.OpenEntry(file) && DecodeImage(mTexturePak, picture);
}

ShaderAsset* AssetManager::LoadShader(const std::string& key, const std::string& file)
{
    if (ShaderAsset* existing = Find(mShaders, key))
        return existing;
    auto asset = std::make_unique<ShaderAsset>(file);
    return Register(mShaders, key, std::move(asset), pCore, mShaderPak);
}

SoundAsset* AssetManager::LoadSound(const std::string& key, const std::string& file)
{
    if (SoundAsset* existing = Find(mSounds, key))
        return existing;
    // The asset's last-play clock starts here, with the asset.
    auto asset = std::make_unique<SoundAsset>(file);
    // No pack is passed on, so Register calls the LoadAsset that reads from a file on disk.
    return Register(mSounds, key, std::move(asset), pCore);
}

MusicAsset* AssetManager::LoadMusic(const std::string& key, const std::string& file)
{
    if (MusicAsset* existing = Find(mMusic, key))
        return existing;
    auto asset = std::make_unique<MusicAsset>(file);
    return Register(mMusic, key, std::move(asset), pCore);
}

FontAsset* AssetManager::LoadFont(const std::string& key, const std::string& file)
{
    if (FontAsset* existing = Find(mFonts, key))
        return existing;
    auto asset = std::make_unique<FontAsset>(file);
    return Register(mFonts, key, std::move(asset), pCore);
}

// A lookup that never loads: the result is null until LoadSound has been called with this key. A
// sound whose file was missing is still returned, and its Stop and Play expect a loaded buffer.
SoundAsset* AssetManager::GetSound(const std::string& key) const
{
    return Find(mSounds, key);
}

MusicAsset* AssetManager::GetMusic(const std::string& key) const
{
    // Null for a key that was never loaded, so callers must check before using it.
    return Find(mMusic, key);
}

} // namespace KV
