// The particle framework: drawing numbers, the per-step motion and alpha rules, removal by
// lifetime, automatic emission, the manager's ownership and order, and the two background
// sparks that live by those rules.
#include "Interfaces/ParticleSystem.h"
#include "Assets/ImageDecode.h"
#include "Assets/PakReader.h"
#include "Classes/ParticleManager.h"
#include "Effects/BGArcadeSpark.h"
#include "Effects/BGArcadeSystem.h"
#include "Effects/BGBlueSpark.h"
#include "Effects/BGBlueSystem.h"
#include "Effects/LinearPath.h"
#include "ParticleTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace KV;

namespace
{

// A kind that keeps every default of the framework unless the test changes it.
struct PlainParticle : TParticle
{
    explicit PlainParticle(ParticleSystem* owner) : TParticle(owner) {}
    void Update() override { ++updates; }
    int updates = 0;
};

// A system that records what the framework asks of it.
struct RecordingSystem : ParticleSystem
{
    std::vector<int32_t> spawned;
    std::vector<std::string>* journal = nullptr;
    bool* deleted = nullptr;
    std::string name;
    ~RecordingSystem() override
    {
        if (deleted)
            *deleted = true;
    }
    void LoadContent() override
    {
        if (journal)
            journal->push_back(name + ".load");
    }
    void Draw() override
    {
        if (journal)
            journal->push_back(name + ".draw");
    }
    void Emit() override
    {
        if (journal)
            journal->push_back(name + ".emit");
        EmitDefault();
    }
    void Spawn(int32_t count) override { spawned.push_back(count); }
    PlainParticle* Add(const sf::Vector2f& at = {0.f, 0.f}) { return Create<PlainParticle>(0, at, 0.0, 0.0); }
};

// One that draws the common way, or the backgrounds' glow way.
struct DrawingSystem : RecordingSystem
{
    bool glow = false;
    void Draw() override { glow ? DrawGlow() : DrawDefault(); }
};

} // namespace

TEST(ParticleRandom, EqualBoundsDrawNothingAndReversedBoundsDrawFromTheSameRange)
{
    RecordingSystem a, b;
    a.mRandom.seed(7);
    b.mRandom.seed(7);
    EXPECT_EQ(a.U(5.0, 5.0), 5.0);
    EXPECT_EQ(a.RandomInt(4, 4), 4);
    // Nothing was consumed: both generators still agree on the next number.
    EXPECT_EQ(a.mRandom, b.mRandom);
    for (int i = 0; i < 200; ++i)
    {
        const double x = a.U(3.0, 8.0);
        const double y = b.U(8.0, 3.0);
        EXPECT_EQ(x, y);
        EXPECT_GE(x, 3.0);
        EXPECT_LT(x, 8.0);
    }
}

TEST(ParticleSystem, InitParticleDrawsEveryValueFromItsRangeAndAimsAlongTheAngle)
{
    RecordingSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 1);
    auto p = std::make_shared<PlainParticle>(&system);
    p->mSpeedMin = p->mSpeedMax = 100.0;
    p->mRotationMin = p->mRotationMax = -30.0;
    p->mScaleMin = p->mScaleMax = 2.0;
    p->mAlphaMin = p->mAlphaMax = 1.5; // more than opaque is cut at 255
    p->InitSprite(*system.mTextures[0]);
    system.InitParticle(*p, {10.f, 20.f}, 270.0, 270.0);
    EXPECT_NEAR(p->mVelocity.x, 0.0, 1e-9);
    EXPECT_NEAR(p->mVelocity.y, -100.0, 1e-9); // 270 degrees is straight up
    EXPECT_FLOAT_EQ(p->mSprite->getRotation(), 330.f);
    EXPECT_EQ(p->mSprite->getScale(), sf::Vector2f(2.f, 2.f));
    EXPECT_EQ(p->mSprite->getColor(), sf::Color(255, 255, 255, 255));
    EXPECT_EQ(p->mSprite->getPosition(), sf::Vector2f(10.f, 20.f));
    EXPECT_GE(p->mLifetime, 1000);
    EXPECT_LE(p->mLifetime, 2000);
}

TEST(ParticleSystem, MotionAddsAccelerationPerStepDampsPerSecondAndAddsDrift)
{
    RecordingSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 1);
    PlainParticle* p = system.Add();
    p->mVelocity = {120.0, 0.0};
    p->mAcceleration = {0.0, 1.0};
    p->mDrift = {0.0, -120.0};
    p->mDamping = 0.5;
    p->mRotationSpeed = 120.0;
    p->mSprite->setRotation(0.f);
    p->mCustomUpdate = true;
    rig.Step(system);
    const double damp = std::pow(0.5, 1.0 / 120.0);
    EXPECT_NEAR(p->mVelocity.x, 120.0 * damp, 1e-9);
    EXPECT_NEAR(p->mVelocity.y, 1.0 * damp, 1e-9);
    EXPECT_NEAR(p->mSprite->getPosition().x, 120.0 * damp / 120.0, 1e-4);
    EXPECT_NEAR(p->mSprite->getPosition().y, (-120.0 + damp) / 120.0, 1e-4);
    EXPECT_NEAR(p->mSprite->getRotation(), 1.0, 1e-4);
    EXPECT_EQ(p->updates, 1);
}

TEST(ParticleSystem, AlphaSpeedCutsTowardsZeroSoAnyFallCostsOneUnitPerStep)
{
    struct Case
    {
        double alphaSpeed;
        int startAlpha;
        int afterOneStep;
    };
    const Case cases[] = {
        {-0.00001, 200, 199}, // far below one unit per step: still one
        {-1.2, 200, 197},     // 2.55 units: cut to 197
        {0.00001, 200, 200},  // a small rise changes nothing
        {0.6, 200, 201},      // 1.275 units up
        {-0.5, 1, 0},         // reaching 0 ends the particle
    };
    for (const Case& c : cases)
    {
        RecordingSystem system;
        test::ParticleRig rig;
        rig.Attach(system, 1);
        PlainParticle* p = system.Add();
        p->mLifetime = 100000;
        p->mAlphaSpeed = c.alphaSpeed;
        p->mSprite->setColor(sf::Color(10, 20, 30, static_cast<sf::Uint8>(c.startAlpha)));
        rig.Step(system);
        if (c.afterOneStep == 0)
        {
            EXPECT_TRUE(system.mParticles.empty()) << c.alphaSpeed;
            continue;
        }
        ASSERT_EQ(system.mParticles.size(), 1u);
        EXPECT_EQ(p->mSprite->getColor(), sf::Color(10, 20, 30, static_cast<sf::Uint8>(c.afterOneStep)))
            << c.alphaSpeed;
    }
}

TEST(ParticleSystem, ParticlesLeaveByLifetimeInOrderAndAScaleBelowZeroDoesNotEndThem)
{
    RecordingSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 1);
    PlainParticle* a = system.Add();
    PlainParticle* b = system.Add();
    PlainParticle* c = system.Add();
    a->mLifetime = 50;
    b->mLifetime = 20;
    c->mLifetime = 50;
    // c shrinks past 0 without touching it exactly: not drawn any more, but it stays.
    c->mSprite->setScale(0.01f, 0.01f);
    c->mScaleSpeed = -3.0;
    rig.Step(system);
    EXPECT_LT(c->mSprite->getScale().x, 0.f);
    rig.AdvanceMs(12.0); // 20.3 ms: b's time is up
    system.UpdateParticles();
    ASSERT_EQ(system.mParticles.size(), 2u);
    EXPECT_EQ(system.mParticles[0].get(), a);
    EXPECT_EQ(system.mParticles[1].get(), c);
    rig.AdvanceMs(30.0);
    system.UpdateParticles();
    EXPECT_TRUE(system.mParticles.empty());

    // A scale of exactly 0 ends a particle at once (when it dies invisible).
    PlainParticle* d = system.Add();
    d->mLifetime = 100000;
    d->mSprite->setScale(0.f, 0.f);
    rig.Step(system);
    EXPECT_TRUE(system.mParticles.empty());
}

TEST(ParticleSystem, EmissionSpawnsWholeIntervalsAndDropsTheRemainder)
{
    RecordingSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 1);
    system.mEmissionRate = 20; // every 50 ms
    rig.AdvanceMs(49.0);
    system.Emit();
    EXPECT_TRUE(system.spawned.empty());
    rig.AdvanceMs(71.0); // 120 ms since the last emission
    system.Emit();
    EXPECT_EQ(system.spawned, (std::vector<int32_t>{2}));
    rig.AdvanceMs(40.0); // with the 20 ms rest kept this would be 60 ms and spawn
    system.Emit();
    EXPECT_EQ(system.spawned, (std::vector<int32_t>{2}));
    rig.AdvanceMs(10.0);
    system.Emit();
    EXPECT_EQ(system.spawned, (std::vector<int32_t>{2, 1}));

    system.mEmissionRate = 0;
    rig.AdvanceMs(1000.0);
    system.Emit();
    EXPECT_EQ(system.spawned.size(), 2u);
}

TEST(ParticleManager, RegistersInOrderUpdatesWhatNeedsItDrawsTheGameplaySystemsAndOwnsThem)
{
    std::vector<std::string> journal;
    bool deletedA = false, deletedB = false;
    {
        ParticleManager manager(nullptr, nullptr);
        auto* a = new RecordingSystem();
        auto* b = new RecordingSystem();
        a->name = "a";
        b->name = "b";
        a->journal = b->journal = &journal;
        a->deleted = &deletedA;
        b->deleted = &deletedB;
        a->mEmissionRate = 0;
        b->mDrawnByGameplay = false;
        manager.RegisterParticleSystem(std::unique_ptr<RecordingSystem>(a));
        manager.RegisterParticleSystem(std::unique_ptr<RecordingSystem>(b));
        EXPECT_EQ(journal, (std::vector<std::string>{"a.load", "b.load"}));
        journal.clear();
        manager.Update(); // a has rate 0: no Emit
        manager.Draw();   // b is drawn by its own screen
        EXPECT_EQ(journal, (std::vector<std::string>{"b.emit", "a.draw"}));
    }
    EXPECT_TRUE(deletedA);
    EXPECT_TRUE(deletedB);
}

TEST(BGArcadeSpark, LosesOneAlphaUnitPerStepAndLeavesAfter229To242Steps)
{
    BGArcadeSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 1);
    int shortest = 1000, longest = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        system.mRandom.seed(seed);
        system.SetPosition(100.f, 900.f);
        system.Spawn(1);
        ASSERT_EQ(system.mParticles.size(), 1u);
        const TParticle& spark = *system.mParticles[0];
        const int startAlpha = spark.mSprite->getColor().a;
        EXPECT_EQ(spark.mLifetime, 3000);
        int steps = 0;
        while (!system.mParticles.empty() && steps < 400)
        {
            rig.Step(system);
            ++steps;
        }
        // Gone when its alpha runs out, well before its 3000 ms (360 steps).
        EXPECT_EQ(steps, startAlpha) << "seed " << seed;
        shortest = std::min(shortest, steps);
        longest = std::max(longest, steps);
    }
    EXPECT_GE(shortest, 229);
    EXPECT_LE(longest, 242);
    EXPECT_LT(shortest, 232); // both ends of the range do occur
    EXPECT_GT(longest, 239);
}

TEST(BGArcadeSpark, RisesFastSlowsDownAndOnceSlowDriftsUpAtThirtyPixelsPerSecond)
{
    BGArcadeSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 1);
    system.mRandom.seed(3);
    system.SetPosition(500.f, 800.f);
    system.Spawn(1);
    TParticle& spark = *system.mParticles[0];
    EXPECT_LE(spark.mDrift.y, -300.0);
    EXPECT_NEAR(spark.mSprite->getPosition().x, 500.f, 40.f);
    EXPECT_EQ(spark.mBlendMode, sf::BlendAdd);
    const sf::Vector2<double> start = spark.mDrift;
    for (int i = 0; i < 60; ++i)
        rig.Step(system);
    // Half a second later both drifts have lost the share the rule says, in place.
    EXPECT_NEAR(spark.mDrift.x, start.x * std::pow(59.0 / 60.0, 60), 1e-9);
    EXPECT_NEAR(spark.mDrift.y, start.y * std::pow(119.0 / 120.0, 60), 1e-9);
    EXPECT_TRUE(spark.mCustomUpdate);

    // Once both are slow the spark settles on a plain upward drift and its rule switches off.
    spark.mDrift = {0.019, -30.2};
    rig.Step(system);
    EXPECT_FALSE(spark.mCustomUpdate);
    EXPECT_EQ(spark.mDrift, sf::Vector2<double>(0.0, -30.0));
}

TEST(BGBlueSpark, FadesInToItsPeakOnStep220ThenFadesAndEndsByLifetimeStillVisible)
{
    BGBlueSystem system;
    system.LoadContent(); // no core: spawn points only
    test::ParticleRig rig;
    rig.Attach(system, 3);
    system.Spawn(1);
    ASSERT_EQ(system.mParticles.size(), 1u);
    auto* mote = dynamic_cast<BGBlueSpark*>(system.mParticles[0].get());
    ASSERT_NE(mote, nullptr);
    EXPECT_EQ(mote->mSprite->getColor().a, 0);
    int peakStep = 0, step = 0, highest = 0, previous = 0, lastAlpha = 0;
    bool fellAfterPeak = true;
    while (!system.mParticles.empty() && step < 1000)
    {
        lastAlpha = mote->mSprite->getColor().a;
        rig.Step(system);
        ++step;
        if (system.mParticles.empty())
            break;
        const int alpha = mote->mSprite->getColor().a;
        if (mote->mPhase == 1 && peakStep == 0)
            peakStep = step;
        highest = std::max(highest, alpha);
        if (peakStep != 0 && alpha > previous)
            fellAfterPeak = false;
        previous = alpha;
    }
    // The fade value reaches 90 on step 220 and starts to fall in that same step.
    EXPECT_EQ(peakStep, 220);
    EXPECT_GE(highest, 88);
    EXPECT_LE(highest, 90);
    EXPECT_TRUE(fellAfterPeak);
    // 3000 ms at 120 steps per second, and it was still faintly there.
    EXPECT_EQ(step, 360);
    EXPECT_GT(lastAlpha, 0);
}

TEST(BGBlueSystem, MotesAreBornNearTheSpawnPointsMappedToTheWindowsMiddle)
{
    BGBlueSystem system;
    system.LoadContent();
    ASSERT_EQ(system.mSpawnPoints.size(), 12u);
    test::ParticleRig rig;
    rig.Attach(system, 3);
    system.Spawn(200);
    ASSERT_EQ(system.mParticles.size(), 200u);
    // Without a window the picture is its own size: points land within 25 px of a spawn point.
    std::vector<int> perTexture(3, 0);
    for (const auto& p : system.mParticles)
    {
        const sf::Vector2f at = p->mSprite->getPosition();
        bool near = false;
        for (const sf::Vector2f& point : system.mSpawnPoints)
            near = near || (std::fabs(at.x - point.x) <= 25.f && std::fabs(at.y - point.y) <= 25.f);
        EXPECT_TRUE(near) << at.x << "," << at.y;
        perTexture.at(static_cast<size_t>(rig.TextureOf(*p)))++;
    }
    for (int n : perTexture)
        EXPECT_GT(n, 20);
}

TEST(ParticleSystem, DrawIntoDrawsIntoTheGivenTargetOnlyForThatCall)
{
    // A backdrop composing its layers in a texture has its particles drawn there; afterwards
    // the system draws where it always did (here: nowhere, it has no window), never again into
    // a texture that may be gone by then.
    DrawingSystem system;
    sf::Image white;
    white.create(4, 4, sf::Color::White);
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(white));
    system.mTextures.push_back(&texture);
    system.Add({10.f, 6.f});

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(24, 16));
    target.clear(sf::Color::Black);
    system.DrawInto(target);
    target.display();
    const sf::Image got = target.getTexture().copyToImage();
    EXPECT_NE(got.getPixel(10, 6), sf::Color::Black);
    EXPECT_EQ(got.getPixel(20, 12), sf::Color::Black);
    EXPECT_EQ(system.mDrawTarget, nullptr);
}

TEST(ParticleSystem, BatchedDrawingGivesWhatDrawingEachSpriteGives)
{
    // Turned, scaled, tinted sprites of two textures, blended normally and additively in an
    // order where normal blending must stay in order; then the glow drawing (each again at a
    // third of its size), all additive, which may group by texture.
    struct Drawn : DrawingSystem
    {
        PlainParticle* AddOn(size_t texture, const sf::Vector2f& at)
        {
            return Create<PlainParticle>(texture, at, 0.0, 0.0);
        }
    } system;
    sf::Image a, b;
    a.create(9, 6, sf::Color(250, 40, 10, 200));
    a.setPixel(2, 1, sf::Color(10, 250, 90, 255));
    b.create(5, 7, sf::Color(30, 60, 240, 120));
    sf::Texture ta, tb;
    ASSERT_TRUE(ta.loadFromImage(a));
    ASSERT_TRUE(tb.loadFromImage(b));
    ta.setSmooth(true);
    system.mTextures = {&ta, &tb};
    for (int i = 0; i < 8; ++i)
    {
        PlainParticle* p = system.AddOn(static_cast<size_t>(i % 3 == 0), {12.f + 9.5f * i, 20.f + 3.3f * i});
        ASSERT_NE(p, nullptr);
        p->mSprite->setOrigin(3.f, 2.5f);
        p->mSprite->setRotation(37.f * i);
        p->mSprite->setScale(1.f + 0.4f * i, 2.f);
        p->mSprite->setColor(
            sf::Color(255, static_cast<sf::Uint8>(200 - 20 * i), 255, static_cast<sf::Uint8>(255 - 25 * i)));
        p->mBlendMode = i % 2 ? sf::BlendAdd : sf::BlendAlpha;
    }
    const auto render = [&](bool batched, bool glow)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(110, 70));
        target.clear(sf::Color(40, 40, 60));
        if (batched)
        {
            system.glow = glow;
            system.DrawInto(target);
        }
        else
            for (const auto& p : system.mParticles)
            {
                sf::Sprite sprite(*p->mSprite);
                target.draw(sprite, sf::RenderStates(p->mBlendMode));
                if (glow)
                {
                    sprite.setScale(sprite.getScale() / 3.f);
                    target.draw(sprite, sf::RenderStates(p->mBlendMode));
                }
            }
        target.display();
        return target.getTexture().copyToImage();
    };
    EXPECT_EQ(test::DifferingPixels(render(true, false), render(false, false)), 0);
    for (const auto& p : system.mParticles)
        p->mBlendMode = sf::BlendAdd;
    EXPECT_EQ(test::DifferingPixels(render(true, true), render(false, true)), 0);
}

TEST(ParticleSystem, DrawnUprightAParticleShowsUnturnedAndKeepsItsRotation)
{
    DrawingSystem system;
    system.glow = true;
    // A picture that shows its turn: an opaque bar across a transparent square.
    sf::Image bar;
    bar.create(16, 16, sf::Color::Transparent);
    for (unsigned x = 0; x < 16; ++x)
        for (unsigned y = 6; y < 10; ++y)
            bar.setPixel(x, y, sf::Color(250, 200, 90, 255));
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(bar));
    texture.setSmooth(true);
    system.mTextures = {&texture};
    PlainParticle* p = system.Add({30.5f, 20.f});
    ASSERT_NE(p, nullptr);
    p->mSprite->setOrigin(8.f, 8.f);
    p->mSprite->setScale(1.3f, 1.3f);
    p->mBlendMode = sf::BlendAdd;
    const auto render = [&](float rotation, bool upright)
    {
        p->mSprite->setRotation(rotation);
        system.mUprightTextures =
            upright ? std::vector<const sf::Texture*>{&texture} : std::vector<const sf::Texture*>{};
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(60, 40));
        target.clear(sf::Color(20, 20, 40));
        system.DrawInto(target);
        target.display();
        return target.getTexture().copyToImage();
    };
    const sf::Image unturned = render(0.f, false);
    EXPECT_GT(test::DifferingPixels(render(70.f, false), unturned), 50);
    EXPECT_EQ(test::DifferingPixels(render(70.f, true), unturned), 0);
    EXPECT_EQ(p->mSprite->getRotation(), 70.f);
}

TEST(ParticleSystem, TurnedParticlesDrawnAsUprightRectanglesOnlyWhereTheirPicturesAllowIt)
{
    // Under a software renderer a turned particle whose picture has transparent edges is drawn
    // as the upright rectangle around it; one whose picture reaches its edge must stay turned
    // (the rectangle's corners would smear that edge). Either way the frame is what drawing
    // each sprite gives.
    struct Drawn : DrawingSystem
    {
        PlainParticle* AddOn(size_t texture, const sf::Vector2f& at)
        {
            return Create<PlainParticle>(texture, at, 0.0, 0.0);
        }
    } system;
    system.glow = true;
    sf::Texture clear, edged;
    ASSERT_TRUE(clear.loadFromImage(test::RingedPicture(false)));
    ASSERT_TRUE(edged.loadFromImage(test::RingedPicture(true)));
    clear.setSmooth(true);
    edged.setSmooth(true);
    system.mTextures = {&clear, &edged};
    for (int i = 0; i < 6; ++i)
    {
        PlainParticle* p =
            system.AddOn(static_cast<size_t>(i % 2), {14.f + 17.3f * i, 18.f + 4.1f * (i % 3)});
        ASSERT_NE(p, nullptr);
        p->mSprite->setOrigin(6.f, 5.f);
        p->mSprite->setRotation(23.f + 41.f * i);
        p->mSprite->setScale(1.2f + 0.2f * i, 1.4f);
        p->mBlendMode = i % 3 ? sf::BlendAdd : sf::BlendAlpha;
    }
    const auto render = [&](bool system_)
    {
        sf::RenderTexture target;
        EXPECT_TRUE(target.create(120, 40));
        target.clear(sf::Color(50, 30, 80));
        if (system_)
            system.DrawInto(target);
        else
            for (const auto& p : system.mParticles)
            {
                sf::Sprite sprite(*p->mSprite);
                target.draw(sprite, sf::RenderStates(p->mBlendMode));
                sprite.setScale(sprite.getScale() / 3.f);
                target.draw(sprite, sf::RenderStates(p->mBlendMode));
            }
        target.display();
        return target.getTexture().copyToImage();
    };
    const sf::Image turned = render(false);
    LinearPath::Enable(true);
    const sf::Image drawn = render(true);
    LinearPath::Enable(false);
    EXPECT_LE(test::LargestDifference(drawn, turned), 1);
}

TEST(ParticleSystem, TheShippedRoundSparksAndMotesLookTheSameTurned)
{
    // The backdrops draw their round sparks and motes upright under a software renderer: that
    // holds only while the pictures are round. Turned at any angle and scale each must stay
    // within a few levels of itself upright (bilinear filtering of a round dot turned rounds a
    // little differently), both drawings of the glow together; the small mote's thin ring
    // rounds by up to 10 levels along its edge. The menu's third mote, a hexagon, keeps its
    // turn (in this test it fails by up to 148 levels).
    struct Picture
    {
        const char* file;
        int within;
    };
    const Picture pictures[] = {
        {"bg_ar_particle.png", 6}, {"bg_me_particle1.png", 6}, {"bg_me_particle2.png", 10}};
    PakReader pack;
    ASSERT_TRUE(pack.Open(test::BuiltDataDir() + "/textures.kpk"));
    for (const Picture& shipped : pictures)
    {
        ASSERT_TRUE(pack.OpenEntry(shipped.file));
        sf::Image picture;
        ASSERT_TRUE(DecodeImage(pack, picture));
        sf::Texture texture;
        ASSERT_TRUE(texture.loadFromImage(picture));
        texture.setSmooth(true);
        const sf::Vector2f middle(texture.getSize() / 2u);
        const auto render = [&](float rotation, float scale, const sf::Vector2f& at)
        {
            sf::RenderTexture target;
            EXPECT_TRUE(target.create(96, 96));
            target.clear(sf::Color(40, 30, 110));
            sf::Sprite spark(texture);
            spark.setOrigin(middle);
            spark.setPosition(at);
            spark.setRotation(rotation);
            spark.setColor(sf::Color(255, 255, 255, 235));
            for (const float share : {1.f, 1.f / 3.f})
            {
                spark.setScale(scale * share, scale * share);
                target.draw(spark, sf::RenderStates(sf::BlendAdd));
            }
            target.display();
            return target.getTexture().copyToImage();
        };
        for (const float scale : {0.6f, 1.4f})
            for (const float rotation : {37.f, 90.f, 145.f, -120.f})
            {
                const sf::Vector2f at(47.3f, 48.6f);
                EXPECT_LE(test::LargestDifference(render(rotation, scale, at), render(0.f, scale, at)),
                          shipped.within)
                    << shipped.file << " turned " << rotation << " at scale " << scale;
            }
    }
}
