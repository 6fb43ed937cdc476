#pragma once

#include "Classes/Core.h"

#include <cassert>
#include <memory>
#include <string>

namespace KV
{

// Base of every asset: one resource of the multimedia library (texture, sound buffer, music
// stream, font, shader), the file it comes from and whether loading it worked. Assets are
// created, loaded and owned by the AssetManager; they live until it is destroyed.
template <class T> class TAsset
{
public:
    explicit TAsset(const std::string& filename) : mFilename(filename) {}
    virtual ~TAsset() = default;
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;

    virtual void Init(Core* core)
    {
        assert(core != NULL && "TAsset::Init() Core pointer is bad");
        assert(pCore == NULL && "TAsset::Init() Core pointer was already registered");
        pCore = core;
    }
    virtual void LoadAsset() = 0;
    // Frees the resource; kinds whose resource has a player or stream attached stop it first.
    virtual void UnloadAsset()
    {
        if (!mLoaded)
            return;
        mAsset.reset();
        mLoaded = false;
    }

    Core* pCore = nullptr;
    std::string mFilename;
    // The resource; users read it directly (get() where a plain pointer is kept). Exists from the
    // start of loading on, also after a failed load (then empty).
    std::unique_ptr<T> mAsset;
    bool mLoaded = false;

protected:
    void Log(const std::string& line) const
    {
        if (pCore)
            pCore->mLog << line << std::endl;
    }
};

// What every asset kind does when its file cannot be loaded: the error box (unless the kind
// goes without one), the "File missing" line and the request to quit with -1. The game keeps
// running until the current frame ends.
void ReportMissingAsset(Core* core, const std::string& logText, const std::string& filename, bool showBox);

} // namespace KV
