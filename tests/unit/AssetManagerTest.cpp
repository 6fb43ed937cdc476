// The asset registry and the five asset kinds: find-or-load, sprites, the failure path, the
// sound and music rules, and the game's own shaders doing what their users expect. Textures
// and shaders need a display (the test command runs under Xvfb).
#include "Classes/AssetManager.h"
#include "Assets/ShaderPakKey.h"
#include "Classes/ConfigManager.h"
#include "Classes/Core.h"
#include "Effects/BandedScreenPass.h"
#include "Effects/LinearPath.h"
#include "Effects/PlainTexture.h"
#include "Effects/SparseSprite.h"
#include "PakReaderTestPack.h"
#include "Platform/Platform.h"
#include "TestSupport.h"

#include <SFML/Audio.hpp>
#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

using namespace KV;

namespace
{

std::string PngBytes(unsigned width, unsigned height, sf::Color color)
{
    sf::Image image;
    image.create(width, height, color);
    // SFML 2.5 saves images only to files: go through one in the test's scratch folder.
    image.saveToFile("scratch.png");
    return test::ReadFile("scratch.png");
}

// A one-second tone in the given format, written without an audio device.
void WriteTone(const std::string& path)
{
    const unsigned rate = 22050;
    std::vector<sf::Int16> samples(rate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<sf::Int16>(8000 * std::sin(i * 0.05));
    sf::OutputSoundFile file;
    ASSERT_TRUE(file.openFromFile(path, rate, 1));
    file.write(samples.data(), samples.size());
}

struct AssetFixture : ::testing::Test
{
    test::ScratchDir dir;
    Core core{0, nullptr};
    AssetManager* assets = nullptr;
    std::vector<std::pair<std::string, std::string>> boxes;

    AssetFixture()
    {
        core.mRunning = true;
        core.Adopt(std::make_unique<ConfigManager>());
        core.GetConfigManager()->Init(&core);
        core.GetConfigManager()->SetValue("soundenabled", "1");
        core.GetConfigManager()->SetValue("soundvolume", "100");
        core.GetConfigManager()->SetValue("musicenabled", "1");
        core.GetConfigManager()->SetValue("musicvolume", "100");
        core.Adopt(std::make_unique<AssetManager>());
        assets = core.GetAssetManager();
        assets->Init(&core);
        Platform::SetErrorBoxHandler([this](const std::string& caption, const std::string& text)
                                     { boxes.emplace_back(caption, text); });
    }
    ~AssetFixture() override { Platform::SetErrorBoxHandler(nullptr); }
    std::string Log() const { return test::ReadFile("log.txt"); }
    bool Logged(const std::string& line) const { return Log().find(line + "\n") != std::string::npos; }
    void Config(const std::string& key, const std::string& value)
    {
        core.GetConfigManager()->SetValue(key, value);
    }
};

} // namespace

TEST_F(AssetFixture, InitLogsAndLoadsFindTheFirstAssetOfAKey)
{
    EXPECT_TRUE(Logged("AssetManager::Init() AssetManager has been initialized."));
    test::WriteFile("t.kpk", test::MakePak({{"a.png", PngBytes(64, 32, sf::Color::Red)},
                                            {"b.png", PngBytes(8, 8, sf::Color::Blue)}}));
    ASSERT_TRUE(assets->OpenTexturePak("t.kpk"));
    TextureAsset* first = assets->LoadTexture("tex", "a.png", true);
    ASSERT_TRUE(first->mLoaded);
    EXPECT_TRUE(first->mAsset->isSmooth());
    EXPECT_EQ(assets->LoadTexture("tex", "b.png", false), first);
    EXPECT_TRUE(first->mAsset->isSmooth());
    EXPECT_EQ(first->mAsset->getSize(), sf::Vector2u(64, 32));
    EXPECT_TRUE(Logged("TextureAsset::LoadAsset(Pak) Loading asset with filename: a.png"));
    EXPECT_EQ(Log().find("b.png"), std::string::npos); // the other file was never read
    // Another key for the same file is another asset; maps of different kinds are separate.
    TextureAsset* again = assets->LoadTexture("tex2", "a.png", false);
    EXPECT_NE(again, first);
    EXPECT_FALSE(again->mAsset->isSmooth());
    EXPECT_EQ(assets->GetSound("tex"), nullptr);
    EXPECT_EQ(assets->GetMusic("tex"), nullptr);
}

TEST_F(AssetFixture, GetSpriteHandsOutNewSpritesOwnedByTheManager)
{
    test::WriteFile("t.kpk", test::MakePak({{"a.png", PngBytes(64, 32, sf::Color::Red)}}));
    assets->OpenTexturePak("t.kpk");
    TextureAsset* texture = assets->LoadTexture("tex", "a.png", false);
    sf::Sprite* one = texture->GetSprite(true);
    sf::Sprite* two = texture->GetSprite(true);
    sf::Sprite* corner = texture->GetSprite(false);
    ASSERT_NE(one, two);
    EXPECT_EQ(one->getOrigin(), sf::Vector2f(32.f, 16.f));
    EXPECT_EQ(two->getOrigin(), sf::Vector2f(32.f, 16.f));
    EXPECT_EQ(corner->getOrigin(), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(one->getTextureRect(), sf::IntRect(0, 0, 64, 32));
    std::vector<sf::Sprite*> owned;
    for (const auto& sprite : assets->mSprites)
        owned.push_back(sprite.get());
    EXPECT_EQ(owned, (std::vector<sf::Sprite*>{one, two, corner}));
    EXPECT_EQ(core.mExitCode, 0);
}

TEST_F(AssetFixture, MissingOrBrokenTextureShowsTheBoxLogsAndQuits)
{
    test::WriteFile("t.kpk", test::MakePak({{"broken.png", "not an image at all"}}));
    assets->OpenTexturePak("t.kpk");
    for (const std::string name : {"gone.png", "broken.png"})
    {
        boxes.clear();
        core.mExitCode = 0;
        core.mRunning = true;
        testing::internal::CaptureStdout();
        TextureAsset* texture = assets->LoadTexture(name, name, true);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(texture->mLoaded);
        EXPECT_NE(texture->mAsset, nullptr); // the empty resource stays
        const std::string expectedOut =
            name == "gone.png" ? "PakFile Error: File cannot be found: gone.png\nFile not found\n" : "";
        EXPECT_EQ(printed, expectedOut);
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].first, "File not found");
        EXPECT_EQ(boxes[0].second, "Error! File not found: " + name);
        EXPECT_TRUE(Logged("TextureAsset::LoadAsset(Pak) File missing, filename: " + name));
        EXPECT_EQ(core.mExitCode, -1);
        EXPECT_FALSE(core.mRunning);
        // Asked for a sprite anyway: -2, and a placeholder that draws nothing instead of a crash.
        sf::Sprite* sprite = texture->GetSprite(true);
        EXPECT_EQ(core.mExitCode, -2);
        EXPECT_TRUE(Logged("TextureAsset::GetSprite() Asset has not been loaded"));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getGlobalBounds().width, 0.f);
        // Later requests of the key return the failed asset without trying again.
        boxes.clear();
        EXPECT_EQ(assets->LoadTexture(name, name, true), texture);
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(AssetFixture, TexturesDecodedAheadOnOtherThreadsLoadAsTheyWouldAlone)
{
    // Three pictures of different sizes, a broken entry between them; one name is not in the
    // pack at all. Loaded in the prefetched order, then a second time out of it.
    sf::Image dots;
    dots.create(70, 40, sf::Color(0, 0, 0, 0));
    dots.setPixel(3, 4, sf::Color(200, 10, 10, 255));
    dots.setPixel(66, 30, sf::Color(10, 200, 10, 128));
    dots.saveToFile("dots.png");
    test::WriteFile("t.kpk", test::MakePak({{"a.png", PngBytes(64, 32, sf::Color::Red)},
                                            {"broken.png", "not an image at all"},
                                            {"b.png", PngBytes(8, 8, sf::Color(1, 2, 3, 255))},
                                            {"dots.png", test::ReadFile("dots.png")}}));
    ASSERT_TRUE(assets->OpenTexturePak("t.kpk"));
    assets->PrefetchTextures({"a.png", "broken.png", "gone.png", "b.png", "dots.png"});
    // Whether a load would wait: the first two are decoded without being taken, the next
    // waits for room (two ahead at most), and a name the pack lacks never waits.
    for (int i = 0; i < 1000 && !(assets->TextureReady("a.png") && assets->TextureReady("broken.png")); ++i)
        sf::sleep(sf::milliseconds(10));
    EXPECT_TRUE(assets->TextureReady("a.png"));
    EXPECT_TRUE(assets->TextureReady("broken.png"));
    EXPECT_FALSE(assets->TextureReady("b.png"));
    EXPECT_TRUE(assets->TextureReady("gone.png"));
    testing::internal::CaptureStdout();
    TextureAsset* a = assets->LoadTexture("a", "a.png", false);
    TextureAsset* broken = assets->LoadTexture("broken", "broken.png", false);
    TextureAsset* gone = assets->LoadTexture("gone", "gone.png", false);
    TextureAsset* b = assets->LoadTexture("b", "b.png", false);
    TextureAsset* d = assets->LoadTexture("dots", "dots.png", false);
    assets->EndPrefetch();
    // The broken and the missing entry fail exactly as without the decoder.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PakFile Error: File cannot be found: gone.png\nFile not found\n");
    EXPECT_FALSE(broken->mLoaded);
    EXPECT_FALSE(gone->mLoaded);
    EXPECT_EQ(boxes.size(), 2u);
    ASSERT_TRUE(a->mLoaded && b->mLoaded && d->mLoaded);
    EXPECT_EQ(a->mAsset->getSize(), sf::Vector2u(64, 32));
    EXPECT_EQ(a->mAsset->copyToImage().getPixel(63, 31), sf::Color::Red);
    EXPECT_EQ(b->mAsset->copyToImage().getPixel(0, 0), sf::Color(1, 2, 3, 255));
    const sf::Image got = d->mAsset->copyToImage();
    EXPECT_EQ(got.getPixel(66, 30), sf::Color(10, 200, 10, 128));
    // The masks come from the decoded pixels.
    EXPECT_TRUE(a->mMask.Opaque());
    EXPECT_FALSE(d->mMask.Opaque());
    EXPECT_TRUE(d->mMask.At(3, 4) && d->mMask.At(66, 30));
    EXPECT_FALSE(d->mMask.AnyIn(5, 0, 60, 40));

    // Released and restored together (decoded ahead again): the same pixels. Restoring in
    // another order than the list asks out of turn, which is loaded directly instead.
    assets->ReleaseTextures({"a", "b", "dots"});
    EXPECT_EQ(d->mAsset->getSize(), sf::Vector2u(0, 0));
    assets->RestoreTextures({"dots", "a", "b"});
    ASSERT_TRUE(a->mLoaded && b->mLoaded && d->mLoaded);
    EXPECT_EQ(test::DifferingPixels(d->mAsset->copyToImage(), got), 0);
    EXPECT_EQ(b->mAsset->copyToImage().getPixel(7, 7), sf::Color(1, 2, 3, 255));
    assets->PrefetchTextures({"b.png", "a.png"});
    assets->EndPrefetch(); // nothing taken: ends without waiting on anyone
}

TEST_F(AssetFixture, RegisteredTexturesStayUndecodedUntilRestored)
{
    test::WriteFile("t.kpk", test::MakePak({{"a.png", PngBytes(64, 32, sf::Color::Red)},
                                            {"b.png", PngBytes(8, 8, sf::Color(1, 2, 3, 255))}}));
    ASSERT_TRUE(assets->OpenTexturePak("t.kpk"));
    TextureAsset* a = assets->RegisterTexture("a", "a.png", true);
    TextureAsset* b = assets->RegisterTexture("b", "b.png", false);
    EXPECT_EQ(assets->RegisterTexture("a", "b.png", false), a);
    EXPECT_EQ(assets->LoadTexture("a", "a.png", true), a); // a later load does not decode it
    for (TextureAsset* t : {a, b})
    {
        EXPECT_FALSE(t->mLoaded);
        EXPECT_EQ(t->mAsset->getSize(), sf::Vector2u(0, 0));
    }
    EXPECT_FALSE(Logged("TextureAsset::LoadAsset(Pak) Loading asset with filename: a.png"));

    assets->RestoreTextures({"a", "b"});
    ASSERT_TRUE(a->mLoaded && b->mLoaded);
    EXPECT_EQ(a->mAsset->getSize(), sf::Vector2u(64, 32));
    EXPECT_EQ(a->mAsset->copyToImage().getPixel(63, 31), sf::Color::Red);
    EXPECT_EQ(b->mAsset->copyToImage().getPixel(7, 7), sf::Color(1, 2, 3, 255));
    EXPECT_TRUE(a->mAsset->isSmooth());
    EXPECT_FALSE(b->mAsset->isSmooth());
    EXPECT_TRUE(boxes.empty());

    // A picture the pack lacks is reported when registered, as a load would.
    testing::internal::CaptureStdout();
    TextureAsset* gone = assets->RegisterTexture("gone", "gone.png", true);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(gone->mLoaded);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "Error! File not found: gone.png");
    EXPECT_EQ(core.mExitCode, -1);
}

TEST_F(AssetFixture, PicturesKeptAsTheirFilledTilesDrawAsTheWholePictureThroughRestores)
{
    // Mostly empty: one blob across a tile corner. A picture filled everywhere stays whole.
    sf::Image sparse;
    sparse.create(256, 128, sf::Color(0, 0, 0, 0));
    for (unsigned y = 56; y < 75; ++y)
        for (unsigned x = 90; x < 110; ++x)
            sparse.setPixel(x, y, sf::Color(static_cast<sf::Uint8>(x * 2), 200, static_cast<sf::Uint8>(y), 160));
    sparse.saveToFile("sparse.png");
    test::WriteFile("t.kpk", test::MakePak({{"sparse.png", test::ReadFile("sparse.png")},
                                            {"full.png", PngBytes(64, 64, sf::Color::Blue)}}));
    ASSERT_TRUE(assets->OpenTexturePak("t.kpk"));
    TextureAsset* packed = assets->LoadTexture("s", "sparse.png", true, TextureStorage::FilledTiles);
    TextureAsset* full = assets->LoadTexture("f", "full.png", true, TextureStorage::FilledTiles);
    ASSERT_TRUE(packed->mLoaded && full->mLoaded);
    EXPECT_TRUE(packed->Packed());
    EXPECT_EQ(packed->PictureSize(), sf::Vector2u(256, 128));
    const sf::Vector2u stored = packed->mAsset->getSize();
    EXPECT_LT(stored.x * stored.y, 256u * 128u / 2u);
    EXPECT_FALSE(full->Packed());
    EXPECT_EQ(full->mAsset->getSize(), sf::Vector2u(64, 64));

    // Its sprite spans the picture, so origins and bounds are the picture's.
    sf::Sprite* sprite = packed->GetSprite(true);
    EXPECT_EQ(sprite->getTextureRect(), sf::IntRect(0, 0, 256, 128));
    EXPECT_EQ(sprite->getOrigin(), sf::Vector2f(128.f, 64.f));

    sf::Texture whole;
    ASSERT_TRUE(whole.loadFromImage(sparse));
    whole.setSmooth(true);
    const auto render = [](const sf::Drawable& drawable, SparseSprite* tiles, const sf::Sprite& through)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(300, 200));
        target.clear(sf::Color(20, 40, 60, 255));
        if (tiles)
            tiles->Draw(target, through);
        else
            target.draw(drawable);
        target.display();
        return target.getTexture().copyToImage();
    };
    for (int round = 0; round < 2; ++round)
    {
        SparseSprite tiles;
        packed->BuildTiles(tiles);
        for (const sf::Vector2f& at : {sf::Vector2f(150.f, 100.f), sf::Vector2f(141.4f, 93.7f)})
        {
            sprite->setPosition(at);
            sf::Sprite reference(whole);
            reference.setOrigin(128.f, 64.f);
            reference.setPosition(at);
            EXPECT_EQ(test::DifferingPixels(render(reference, nullptr, reference), render(*sprite, &tiles, *sprite)), 0)
                << "round " << round << " at " << at.x << "," << at.y;
        }
        // Freed while its screen is away and decoded again: packed the same way.
        assets->ReleaseTextures({"s"});
        EXPECT_EQ(packed->mAsset->getSize(), sf::Vector2u(0, 0));
        assets->RestoreTextures({"s"});
        EXPECT_TRUE(packed->Packed());
        EXPECT_EQ(packed->mAsset->getSize(), stored);
    }
}

TEST_F(AssetFixture, PicturesAskedForPremultipliedAreStoredSoOnlyForTheSoftwareRenderersFastPath)
{
    // Every level of alpha, in one corner of an otherwise empty picture (so it is packed).
    sf::Image painted;
    painted.create(192, 160, sf::Color(0, 0, 0, 0));
    painted.copy(test::TranslucentPicture(), 100, 90);
    painted.saveToFile("painted.png");
    test::WriteFile("t.kpk", test::MakePak({{"painted.png", test::ReadFile("painted.png")}}));
    ASSERT_TRUE(assets->OpenTexturePak("t.kpk"));
    for (const bool fast : {false, true})
    {
        SCOPED_TRACE(fast ? "fast path" : "graphics card");
        LinearPath::Enable(fast);
        TextureAsset* asset = assets->LoadTexture(fast ? "fast" : "card", "painted.png", false,
                                                  TextureStorage::PremultipliedTiles);
        ASSERT_TRUE(asset->mLoaded);
        EXPECT_TRUE(asset->Packed());
        for (int round = 0; round < 2; ++round)
        {
            EXPECT_EQ(asset->Premultiplied(), fast);
            SparseSprite tiles;
            asset->BuildTiles(tiles);
            EXPECT_EQ(tiles.IsPremultiplied(), fast);
            sf::Sprite* sprite = asset->GetSprite(false);
            sprite->setPosition(40.f, 20.f);
            sf::Texture whole;
            ASSERT_TRUE(whole.loadFromImage(painted));
            sf::Sprite reference(whole);
            reference.setPosition(40.f, 20.f);
            const auto render = [&](SparseSprite* through)
            {
                sf::RenderTexture target;
                EXPECT_TRUE(target.create(260, 200));
                target.clear(sf::Color(20, 40, 60, 255));
                if (through)
                    through->Draw(target, *sprite);
                else
                    target.draw(reference);
                target.display();
                return target.getTexture().copyToImage();
            };
            // Drawn through its tiles it gives the painted picture's frame, premultiplied or
            // not (within the level the products ahead round away).
            EXPECT_LE(test::LargestDifference(render(nullptr), render(&tiles)), 1) << "round " << round;
            // Freed while its screen is away and decoded again: stored the same way.
            assets->ReleaseTextures({fast ? "fast" : "card"});
            assets->RestoreTextures({fast ? "fast" : "card"});
        }
    }
    LinearPath::Enable(false);
}

TEST_F(AssetFixture, TexturesWithoutAPackFail)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(assets->OpenTexturePak("data/textures.kpk"));
    assets->LoadTexture("tex", "a.png", true);
    EXPECT_EQ(
        testing::internal::GetCapturedStdout(),
        "PakFile Error: Opening PakFile failed!\nPakFile Error: PakFile not opened or assigned.\nFile not "
        "found\n");
    EXPECT_EQ(core.mExitCode, -1);
}

TEST_F(AssetFixture, SoundPlaysAtMostEveryFiftyMillisecondsAtTheConfiguredVolume)
{
    boost::filesystem::create_directory("data");
    WriteTone("data/tone.wav");
    // The rule is about time, and this machine may stall: each "too soon" check below only
    // asserts when a clock started before the event proves that less than 50 ms had passed.
    sf::Clock sinceLoad;
    SoundAsset* sound = assets->LoadSound("snd", "data/tone.wav");
    ASSERT_TRUE(sound->mLoaded);
    ASSERT_NE(sound->mSound, nullptr);
    EXPECT_EQ(assets->GetSound("snd"), sound);
    EXPECT_TRUE(Logged("SoundAsset::LoadAsset() Loading asset with filename: data/tone.wav"));

    // The clock starts with the asset: a Play right after loading is ignored.
    sound->Play(100, 1);
    if (sinceLoad.getElapsedTime().asMilliseconds() < 50)
    {
        EXPECT_EQ(sound->mSound->getStatus(), sf::Sound::Stopped);
    }
    sf::sleep(sf::milliseconds(60));
    sf::Clock sincePlay;
    sound->Play(100, 1);
    EXPECT_EQ(sound->mSound->getStatus(), sf::Sound::Playing);
    sound->Stop();
    sound->Play(100, 1); // within 50 ms of the accepted one
    if (sincePlay.getElapsedTime().asMilliseconds() < 50)
    {
        EXPECT_EQ(sound->mSound->getStatus(), sf::Sound::Stopped);
    }
    sf::sleep(sf::milliseconds(60));

    struct Case
    {
        const char* configured;
        float volume;
        float expected;
    } cases[] = {{"150", 100, 100}, {"-20", 100, 0}, {"40", 80, 32}, {"100", 50, 50}};
    for (const Case& c : cases)
    {
        Config("soundvolume", c.configured);
        sound->Play(c.volume, 1.5f);
        EXPECT_EQ(sound->mSound->getStatus(), sf::Sound::Playing) << c.configured;
        EXPECT_FLOAT_EQ(sound->mSound->getVolume(), c.expected) << c.configured;
        EXPECT_FLOAT_EQ(sound->mSound->getPitch(), 1.5f);
        EXPECT_FALSE(sound->mSound->getLoop());
        sound->Stop();
        sf::sleep(sf::milliseconds(55));
    }

    Config("soundenabled", "0");
    sound->Play(100, 1);
    EXPECT_EQ(sound->mSound->getStatus(), sf::Sound::Stopped);
}

TEST_F(AssetFixture, MusicFollowsItsSettingsAndPausesInPlace)
{
    boost::filesystem::create_directory("data");
    WriteTone("data/track.ogg");
    MusicAsset* music = assets->LoadMusic("m", "data/track.ogg");
    ASSERT_TRUE(music->mLoaded);
    EXPECT_EQ(assets->GetMusic("m"), music);
    Config("musicenabled", "0");
    music->Play(100, 1);
    EXPECT_EQ(music->mAsset->getStatus(), sf::Music::Stopped);
    Config("musicenabled", "1");
    Config("musicvolume", "250");
    music->Play(100, 1); // no 50 ms rule for music
    EXPECT_EQ(music->mAsset->getStatus(), sf::Music::Playing);
    EXPECT_FLOAT_EQ(music->mAsset->getVolume(), 100.f);
    EXPECT_FALSE(music->mAsset->getLoop());
    music->Pause();
    EXPECT_EQ(music->mAsset->getStatus(), sf::Music::Paused);
    music->Play(100, 1);
    EXPECT_EQ(music->mAsset->getStatus(), sf::Music::Playing);
    music->Stop();
    EXPECT_EQ(music->mAsset->getStatus(), sf::Music::Stopped);
}

TEST_F(AssetFixture, MissingLooseFilesLogAndQuitAndOnlySoundsShowTheBox)
{
    struct Case
    {
        std::string line;
        bool box;
        std::function<void()> load;
    } cases[] = {
        {"SoundAsset::LoadAsset() File missing, filename: data/nope.wav", true,
         [&]
         {
             SoundAsset* s = assets->LoadSound("s", "data/nope.wav");
             EXPECT_EQ(s->mSound, nullptr);
             s->Play(100, 1); // no player: nothing happens
             s->Stop();
         }},
        {"MusicAsset::LoadAsset() File missing, filename: data/nope.ogg", false,
         [&] { assets->LoadMusic("m", "data/nope.ogg")->Play(100, 1); }},
        {"FontAsset::LoadAsset() File missing, filename: data/nope.ttf", false,
         [&] { assets->LoadFont("f", "data/nope.ttf"); }},
    };
    for (const Case& c : cases)
    {
        boxes.clear();
        core.mExitCode = 0;
        c.load();
        EXPECT_TRUE(Logged(c.line)) << c.line;
        EXPECT_EQ(core.mExitCode, -1) << c.line;
        EXPECT_EQ(boxes.size(), c.box ? 1u : 0u) << c.line;
    }
    EXPECT_EQ(boxes.size(), 0u);
    FontAsset* font = assets->LoadFont("dejavu", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    EXPECT_TRUE(font->mLoaded);
}

// ---------------------------------------------------------------------------------------------
// The game's shaders, from the pack the build made with the game's key.

namespace
{

struct ShaderFixture : AssetFixture
{
    void SetUp() override
    {
        const std::string pack = test::BuiltDataDir() + "/shaders.kpk";
        ASSERT_TRUE(boost::filesystem::exists(pack)) << pack << " missing: build the data first";
        ASSERT_TRUE(assets->OpenShaderPak(pack, kShaderPakKey));
    }

    // Draws an image through the shader into a render texture of its size and reads it back.
    static sf::Image Render(const sf::Image& source, sf::Shader* shader)
    {
        sf::Texture texture;
        texture.loadFromImage(source);
        sf::RenderTexture target;
        target.create(source.getSize().x, source.getSize().y);
        target.clear(sf::Color::Transparent);
        sf::Sprite sprite(texture);
        sf::RenderStates states(shader);
        states.blendMode = sf::BlendNone;
        target.draw(sprite, states);
        target.display();
        return target.getTexture().copyToImage();
    }
    static sf::Image Solid(sf::Color color)
    {
        sf::Image image;
        image.create(4, 4, color);
        return image;
    }
};

::testing::AssertionResult Near(sf::Color actual, sf::Color expected, int tolerance = 2)
{
    const int d = std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g),
                            std::abs(actual.b - expected.b), std::abs(actual.a - expected.a)});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << "," << int(actual.a)
           << ") expected (" << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ","
           << int(expected.a) << ")";
}

} // namespace

TEST_F(ShaderFixture, EveryShaderOfThePackCompilesAndOneFileMayServeTwoKeys)
{
    for (const char* file : {"fade.fx", "swinger.fx", "colorSplit.fx", "colorize.fx"})
        EXPECT_TRUE(assets->LoadShader(file, file)->mLoaded) << file;
    ShaderAsset* fade = assets->LoadShader("shader_fade", "fade.fx");
    ShaderAsset* darken = assets->LoadShader("shader_darken", "fade.fx");
    EXPECT_NE(fade, darken);
    EXPECT_NE(fade->mAsset, darken->mAsset);
    EXPECT_EQ(assets->LoadShader("shader_fade", "colorize.fx"), fade);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(core.mExitCode, 0);
}

TEST_F(ShaderFixture, WrongKeyOrMissingEntryFailsLikeAMissingFile)
{
    testing::internal::CaptureStdout();
    assets->LoadShader("nope", "nope.fx");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PakFile Error: File cannot be found: nope.fx\nFile not found\n");
    EXPECT_TRUE(Logged("ShaderAsset::LoadAsset(Pak) File missing, filename: nope.fx"));
    EXPECT_EQ(core.mExitCode, -1);

    assets->mShaderPak.SetKey("AAAAAAAAAAAAAAAAAAAA");
    boxes.clear();
    EXPECT_FALSE(assets->LoadShader("garbled", "fade.fx")->mLoaded);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].second, "Error! File not found: fade.fx");
}

TEST_F(ShaderFixture, FadeDarkensTowardsBlack)
{
    sf::Shader* fade = assets->LoadShader("f", "fade.fx")->mAsset.get();
    const sf::Image source = Solid(sf::Color(200, 100, 50, 255));
    for (float phase : {1.f, 0.5f, 0.f})
    {
        fade->setUniform("phase", phase);
        const sf::Color expected(static_cast<sf::Uint8>(200 * phase), static_cast<sf::Uint8>(100 * phase),
                                 static_cast<sf::Uint8>(50 * phase), 255);
        EXPECT_TRUE(Near(Render(source, fade).getPixel(1, 1), expected)) << phase;
    }
}

TEST_F(ShaderFixture, ColorizeKeepsBrightensAndDims)
{
    sf::Shader* colorize = assets->LoadShader("c", "colorize.fx")->mAsset.get();
    const sf::Color base(200, 40, 0, 255);
    const sf::Image source = Solid(base);
    colorize->setUniform("intensity", 1.f);
    EXPECT_TRUE(Near(Render(source, colorize).getPixel(0, 0), base));
    colorize->setUniform("intensity", 1.6f);
    const sf::Color bright = Render(source, colorize).getPixel(0, 0);
    EXPECT_GT(bright.r, base.r);
    EXPECT_GT(bright.g, base.g);
    EXPECT_GT(bright.b, base.b); // even a channel at 0 lightens
    colorize->setUniform("intensity", 0.5f);
    EXPECT_TRUE(Near(Render(source, colorize).getPixel(0, 0), sf::Color(100, 20, 0, 255)));
}

TEST_F(ShaderFixture, ColorSplitMovesEachChannelByItsOwnOffset)
{
    // White on the left 50 columns, black on the right.
    sf::Image source;
    source.create(100, 4, sf::Color::Black);
    for (unsigned x = 0; x < 50; ++x)
        for (unsigned y = 0; y < 4; ++y)
            source.setPixel(x, y, sf::Color::White);
    sf::Shader* split = assets->LoadShader("s", "colorSplit.fx")->mAsset.get();
    split->setUniform("or1", sf::Glsl::Vec2(0.1f, 0.f));
    split->setUniform("or2", sf::Glsl::Vec2(0.f, 0.f));
    split->setUniform("or3", sf::Glsl::Vec2(-0.1f, 0.f));
    split->setUniform("offsetAmount", 0.f);
    split->setUniform("frameToBand", sf::Glsl::Vec2(1.f, 1.f));
    EXPECT_TRUE(Near(Render(source, split).getPixel(49, 1), sf::Color::White));
    EXPECT_TRUE(Near(Render(source, split).getPixel(50, 1), sf::Color::Black));

    // At the flash's peak red is read 1.9 pixels to the right, blue 1.9 to the left.
    split->setUniform("offsetAmount", 1.9f);
    const sf::Image out = Render(source, split);
    EXPECT_TRUE(Near(out.getPixel(49, 1), sf::Color(0, 255, 255, 255), 40));
    EXPECT_TRUE(Near(out.getPixel(50, 1), sf::Color(0, 0, 255, 255), 40));
    EXPECT_TRUE(Near(out.getPixel(20, 1), sf::Color::White));
}

TEST_F(ShaderFixture, ColorSplitOverBandsReadsTheFrameAsItWas)
{
    // A frame of noise, split with every channel shifted up or down as well as sideways, through
    // bands of several heights (one band of the whole frame among them); each must give what
    // the shader reads from one copy of the whole frame: nearest texels, clamped at the edges,
    // shifts counted from the frame's bottom as GL counts them.
    const unsigned w = 120, h = 150;
    sf::Image noise;
    noise.create(w, h);
    std::mt19937 random(7);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            noise.setPixel(x, y, sf::Color(random() % 256, random() % 256, random() % 256));
    sf::Texture picture;
    ASSERT_TRUE(picture.loadFromImage(noise));
    // Shifts of 0.19 x offset of the frame; none lands near half a pixel.
    const sf::Vector2f offsets[3] = {{0.05f, 0.1f}, {-0.1f, -0.08f}, {0.f, 0.1f}};
    sf::Shader* split = assets->LoadShader("s", "colorSplit.fx")->mAsset.get();
    split->setUniform("offsetAmount", 1.9f);
    split->setUniform("or1", sf::Glsl::Vec2(offsets[0]));
    split->setUniform("or2", sf::Glsl::Vec2(offsets[1]));
    split->setUniform("or3", sf::Glsl::Vec2(offsets[2]));
    const unsigned reach = static_cast<unsigned>(std::ceil(0.1f * 0.19f * h)) + 1;

    const auto source = [&](int channel, unsigned x, unsigned y)
    {
        const float s = 0.19f;
        const int sx = static_cast<int>(std::floor(x + 0.5f + offsets[channel].x * s * w));
        const int up = static_cast<int>(std::floor((h - 1 - y) + 0.5f + offsets[channel].y * s * h));
        return sf::Vector2u(std::clamp(sx, 0, int(w) - 1), h - 1 - std::clamp(up, 0, int(h) - 1));
    };
    // The same through the three plain copies a software renderer draws instead, with the
    // shortcuts of that renderer on: BGRA frame and copies, plain shaders.
    std::array<sf::Vector2f, 3> shifts;
    for (size_t k = 0; k < shifts.size(); ++k)
        shifts[k] = sf::Vector2f(offsets[k].x * 0.19f * w, offsets[k].y * 0.19f * h);
    struct Way
    {
        const char* name;
        bool copies;
    };
    for (const Way way : {Way{"shader", false}, Way{"plain copies", true}})
    for (unsigned rows : {2u, 7u, 16u, 96u, BandedScreenPass::kWholeFrame})
    {
        SCOPED_TRACE(way.name);
        if (way.copies)
        {
            LinearPath::Enable(true);
            ASSERT_TRUE(PlainTexture::Enable());
        }
        sf::RenderTexture frame;
        ASSERT_TRUE(frame.create(w, h));
        LinearPath::Prepare(frame);
        frame.draw(sf::Sprite(picture), sf::RenderStates(sf::BlendNone));
        BandedScreenPass pass(rows);
        ASSERT_TRUE(way.copies ? pass.ApplyChannelShifts(frame, shifts, reach) : pass.Apply(frame, *split, reach));
        frame.display();
        LinearPath::Enable(false);
        PlainTexture::Disable();
        const sf::Image out = frame.getTexture().copyToImage();
        int wrong = 0;
        for (unsigned y = 0; y < h; ++y)
            for (unsigned x = 0; x < w; ++x)
            {
                const sf::Color expected(noise.getPixel(source(0, x, y).x, source(0, x, y).y).r,
                                         noise.getPixel(source(1, x, y).x, source(1, x, y).y).g,
                                         noise.getPixel(source(2, x, y).x, source(2, x, y).y).b);
                if (out.getPixel(x, y) != expected && wrong++ < 3)
                    ADD_FAILURE() << "bands of " << rows << ": pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0) << "bands of " << rows;
        if (rows < h / 4)
        {
            EXPECT_LT(pass.HeldBytes(), std::size_t(w) * h * 4) << "bands of " << rows;
        }
        if (rows >= h)
        {
            EXPECT_EQ(pass.HeldBytes(), std::size_t(w) * h * 4) << "one copy of the whole frame";
        }
    }
}

TEST_F(ShaderFixture, SwingerSwaysTheTopAndKeepsTheBottomRooted)
{
    // Left half opaque red, right half opaque green; 100 x 100.
    sf::Image source;
    source.create(100, 100, sf::Color::Green);
    for (unsigned x = 0; x < 50; ++x)
        for (unsigned y = 0; y < 100; ++y)
            source.setPixel(x, y, sf::Color::Red);
    sf::Shader* swinger = assets->LoadShader("w", "swinger.fx")->mAsset.get();
    swinger->setUniform("intensity", 0.f);
    const sf::Image still = Render(source, swinger);
    EXPECT_TRUE(Near(still.getPixel(48, 0), sf::Color::Red));
    swinger->setUniform("intensity", 1.f);
    const sf::Image swayed = Render(source, swinger);
    EXPECT_TRUE(Near(swayed.getPixel(48, 0), sf::Color::Green)); // the top moved by about 3 pixels
    EXPECT_TRUE(Near(swayed.getPixel(48, 99), sf::Color::Red));  // the bottom did not
    swinger->setUniform("intensity", -1.f);
    const sf::Image back = Render(source, swinger);
    EXPECT_TRUE(Near(back.getPixel(51, 0), sf::Color::Red));
    EXPECT_EQ(back.getPixel(0, 0).a, 0); // beyond the edge is empty, not smeared
}
