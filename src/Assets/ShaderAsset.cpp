#include "Assets/ShaderAsset.h"

#include "Assets/PakReader.h"

#include <iostream>
#include <memory>

namespace KV
{

ShaderAsset::ShaderAsset(const std::string& filename) : TAsset<sf::Shader>(filename) {}

void ShaderAsset::LoadAsset()
{
    if (mLoaded)
        return;
    mAsset = std::make_unique<sf::Shader>();
    Log("ShaderAsset::LoadAsset() Loading asset with filename: " + mFilename);
    mLoaded = mAsset->loadFromFile(mFilename, sf::Shader::Fragment);
    if (mLoaded)
    {
        mAsset->setUniform("texture", sf::Shader::CurrentTexture);
        if (pCore)
        {
            const sf::Vector2u size = pCore->mWindow.getSize();
            mAsset->setUniform("screen",
                               sf::Glsl::Vec2(static_cast<float>(size.x), static_cast<float>(size.y)));
        }
    }
    else
        ReportMissingAsset(pCore, "ShaderAsset::LoadAsset() File missing, filename: ", mFilename, true);
}

void ShaderAsset::LoadAsset(PakReader& reader)
{
    if (mLoaded)
        return;
    mAsset = std::make_unique<sf::Shader>();
    Log("ShaderAsset::LoadAsset(Pak) Loading asset with filename: " + mFilename);
    // The shader loader asks for the entry's size and reads the whole entry in one request,
    // so the pack's key index lines up with the bytes of the source text.
    if (reader.OpenEntry(mFilename))
        mLoaded = mAsset->loadFromStream(reader, sf::Shader::Fragment);
    else
    {
        std::cout << "File not found" << std::endl;
        mLoaded = false;
    }
    if (!mLoaded)
        ReportMissingAsset(pCore, "ShaderAsset::LoadAsset(Pak) File missing, filename: ", mFilename, true);
}

} // namespace KV
