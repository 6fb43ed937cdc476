#include "Assets/FontAsset.h"

#include <memory>

namespace KV
{

FontAsset::FontAsset(const std::string& filename) : TAsset<sf::Font>(filename) {}

void FontAsset::LoadAsset()
{
    if (mLoaded)
        return;
    mAsset = std::make_unique<sf::Font>();
    Log("FontAsset::LoadAsset() Loading asset with filename: " + mFilename);
    mLoaded = mAsset->loadFromFile(mFilename);
    // A missing font gets no error box: it only logs and ends the game.
    if (!mLoaded)
        ReportMissingAsset(pCore, "FontAsset::LoadAsset() File missing, filename: ", mFilename, false);
}

} // namespace KV
