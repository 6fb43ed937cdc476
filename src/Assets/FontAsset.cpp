#include "Assets/FontAsset.h"

#include <new>

namespace KV
{

FontAsset::FontAsset(const std::string& filename) : TAsset<sf::Font>(filename) {}

void FontAsset::LoadAsset()
{
    if (mLoaded)
        return;
    delete mAsset;
    mAsset = new (std::nothrow) sf::Font();
    assert(mAsset != NULL && "FontAsset::LoadAsset() Out of memory creating the font");
    Log("FontAsset::LoadAsset() Loading asset with filename: " + mFilename);
    mLoaded = mAsset->loadFromFile(mFilename);
    // A missing font gets no error box: it only logs and ends the game.
    if (!mLoaded)
        ReportMissingAsset(pCore, "FontAsset::LoadAsset() File missing, filename: ", mFilename, false);
}

} // namespace KV
