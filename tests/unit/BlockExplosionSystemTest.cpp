// The three bursts of the well: how many particles of which kind on which texture each call
// makes, and where they fly.
#include "Effects/BlockExplosionSystem.h"
#include "Effects/BlockExplosion.h"
#include "Effects/BombExplosion.h"
#include "Effects/BombExplosionSystem.h"
#include "Effects/BombSpark.h"
#include "Effects/Explosion.h"
#include "Effects/ExplosionParticle.h"
#include "Effects/RowCExplosion.h"
#include "Effects/RowCExplosionSystem.h"
#include "ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <typeinfo>

using namespace KV;

namespace
{

// Names a particle by trying one downcast after another. A cast also succeeds for a class derived
// from the one asked for, so if a kind ever derives from another, the derived one must be tried
// first. The question mark keeps an unlisted kind visible in a census instead of dropping it.
std::string KindName(const TParticle& p)
{
    if (dynamic_cast<const Explosion*>(&p))
        return "Explosion";
    if (dynamic_cast<const BlockExplosion*>(&p))
        return "BlockExplosion";
    if (dynamic_cast<const ExplosionParticle*>(&p))
        return "ExplosionParticle";
    if (dynamic_cast<const BombExplosion*>(&p))
        return "BombExplosion";
    if (dynamic_cast<const BombSpark*>(&p))
        return "BombSpark";
    if (dynamic_cast<const RowCExplosion*>(&p))
        return "RowCExplosion";
    return "?";
}

// "Kind@texture" -> count.
std::map<std::string, int> Census(const ParticleSystem& system, const test::ParticleRig& rig)
{
    std::map<std::string, int> out;
    // The index operator starts a new key at zero, so each particle simply adds one. Tests compare
    // the whole map, which makes an unexpected kind or texture fail as surely as a wrong count.
    for (const auto& p : system.mParticles)
        out[KindName(*p) + "@" + std::to_string(rig.TextureOf(*p))]++;
    return out;
}

} // namespace

TEST(BlockExplosionSystem, ExplodeMakesTheKindsOfEachCountOnTheColoursTextures)
{
    struct Case
    {
        int count;
        int kind;
        // An empty map means that the call must create no particle at all, as with a count of 0.
        std::map<std::string, int> expected;
    };
    // Textures: 0..3 fragments, 4..7 shards, 8..11 flashes (red, blue, yellow, orange), 12 fragile.
    const Case cases[] = {
        {0, 1, {}},
        {1, 2, {{"Explosion@10", 1}, {"BlockExplosion@6", 1}}},
        {3, 1, {{"Explosion@9", 2}, {"BlockExplosion@5", 2}, {"ExplosionParticle@1", 1}}},
        {4, 0, {{"Explosion@8", 2}, {"BlockExplosion@4", 2}, {"ExplosionParticle@0", 2}}},
        {5, 12, {{"Explosion@12", 2}}},
        {3, 12, {{"Explosion@12", 2}}},
        {7, 3, {{"Explosion@11", 2}, {"BlockExplosion@7", 4}, {"ExplosionParticle@3", 3}}},
    };
    for (const Case& c : cases)
    {
        // A new system and rig for each case, since particles of an earlier burst would otherwise
        // be counted again.
        BlockExplosionSystem system;
        test::ParticleRig rig;
        rig.Attach(system, 13);
        system.SetPosition(300.f, 200.f);
        // The texture index is the kind plus the start of its group: kind 2 gives flash 8 + 2 = 10
        // and shard 4 + 2 = 6. Kind 12 is the exception, with two flashes on texture 12 and
        // neither shards nor fragments.
        system.Explode(c.count, c.kind);
        EXPECT_EQ(Census(system, rig), c.expected) << "Explode(" << c.count << ", " << c.kind << ")";
        for (const auto& p : system.mParticles)
        {
            // Flashes sit 5 px above the block's centre; everything else starts on it.
            const float dy = dynamic_cast<const Explosion*>(p.get()) ? -5.f : 0.f;
            EXPECT_EQ(p->mSprite->getPosition(), sf::Vector2f(300.f, 200.f + dy));
        }
    }
}

TEST(BlockExplosionSystem, ShardsFlyUpLeftOrUpRightAndSpawnPicksOneColourPerCall)
{
    BlockExplosionSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 13);
    std::set<int> colours;
    for (int call = 0; call < 40; ++call)
    {
        // Emptied before each call, so that the size and the colour set below describe one burst
        // only.
        system.mParticles.clear();
        system.Spawn(3);
        // Five is what Explode makes for a count of 3: two flashes, two shards and one fragment.
        ASSERT_EQ(system.mParticles.size(), 5u);
        std::set<int> colourOfCall;
        for (const auto& p : system.mParticles)
        {
            // The three texture groups hold four colours each in the same order, so the remainder
            // by 4 is the colour: flash 9, shard 5 and fragment 1 all give 1.
            colourOfCall.insert(rig.TextureOf(*p) % 4);
            if (dynamic_cast<const BlockExplosion*>(p.get()))
            {
                // The factor turns radians into degrees. Screen y grows downwards, so negative
                // angles point up: -90 is straight up, -120 up and to the left, -60 up and to the
                // right.
                const double angle = std::atan2(p->mVelocity.y, p->mVelocity.x) * 57.29577951308232;
                const bool upLeft = std::fabs(angle - (-120.0)) < 1e-6;
                const bool upRight = std::fabs(angle - (-60.0)) < 1e-6;
                EXPECT_TRUE(upLeft || upRight) << angle;
            }
        }
        EXPECT_EQ(colourOfCall.size(), 1u);
        colours.insert(*colourOfCall.begin());
    }
    // Relies on 40 calls being enough to meet all four colours. If they are drawn evenly, one is
    // missed about 4 times in 100,000 runs.
    EXPECT_EQ(colours.size(), 4u);
}

TEST(BlockExplosionSystem, FragmentsFlyStraightForAMomentThenStartToFall)
{
    BlockExplosionSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 13);
    system.Explode(2, 0);
    ExplosionParticle* fragment = nullptr;
    // Keeps the last fragment found. The assertion after the loop stops the test before a null
    // pointer is used, should the burst hold no fragment.
    for (const auto& p : system.mParticles)
        if (auto* f = dynamic_cast<ExplosionParticle*>(p.get()))
            fragment = f;
    ASSERT_NE(fragment, nullptr);
    const double startAcceleration = fragment->mAcceleration.y;
    // One step is 1/120 s, so twelve make 100 ms, and the change has to come with the thirteenth.
    for (int i = 0; i < 12; ++i) // 100 ms: not yet
        rig.Step(system);
    EXPECT_TRUE(fragment->mCustomUpdate);
    EXPECT_EQ(fragment->mAcceleration.y, startAcceleration);
    rig.Step(system);
    // The flag drops in the same step that raises the downward acceleration, so the change happens
    // once. Any rise from 3 up to, but not including, 8 is accepted.
    EXPECT_FALSE(fragment->mCustomUpdate);
    EXPECT_GE(fragment->mAcceleration.y - startAcceleration, 3.0);
    EXPECT_LT(fragment->mAcceleration.y - startAcceleration, 8.0);
}

TEST(BombExplosionSystem, SpawnTwoMakesTwoBlastsAndEightSparksFlyingUpwards)
{
    BombExplosionSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 2);
    system.SetPosition(100.f, 100.f);
    system.Spawn(2);
    // Each of the two blasts brings four sparks, on the second texture.
    EXPECT_EQ(Census(system, rig), (std::map<std::string, int>{{"BombExplosion@0", 2}, {"BombSpark@1", 8}}));
    for (const auto& p : system.mParticles)
        if (dynamic_cast<const BombSpark*>(p.get()))
        {
            // atan2 gives negative angles for upward flight. Adding 360 moves -120 to -60 into 240
            // to 300, with 270 straight up, so sparks stay within 30 degrees of vertical.
            const double angle = std::atan2(p->mVelocity.y, p->mVelocity.x) * 57.29577951308232 + 360.0;
            EXPECT_GE(angle, 240.0 - 1e-6);
            EXPECT_LE(angle, 300.0 + 1e-6);
        }
}

TEST(RowCExplosionSystem, SpawnMakesBeamsAndSpawnVerticalOneUprightSmallerBeam)
{
    RowCExplosionSystem system;
    test::ParticleRig rig;
    rig.Attach(system, 1);
    system.SetPosition(150.f, 300.f);
    system.Spawn(2);
    system.SpawnVertical({75.f, 312.5f});
    // An assertion rather than an expectation, because index 2 is read below. That index is the
    // vertical beam only because new particles are appended and Spawn(2) ran first.
    ASSERT_EQ(system.mParticles.size(), 3u);
    EXPECT_EQ(Census(system, rig), (std::map<std::string, int>{{"RowCExplosion@0", 3}}));
    const TParticle& vertical = *system.mParticles[2];
    EXPECT_EQ(vertical.mSprite->getScale(), sf::Vector2f(0.75f, 0.75f));
    EXPECT_FLOAT_EQ(vertical.mSprite->getRotation(), 90.f);
    EXPECT_EQ(vertical.mSprite->getPosition(), sf::Vector2f(75.f, 312.5f));
    EXPECT_EQ(vertical.mBlendMode, sf::BlendAdd);
}

TEST(ExplosionSystems, NoSystemEmitsByItselfAndOnlyTheWellsAreDrawnByTheGameplayScreen)
{
    BlockExplosionSystem block;
    BombExplosionSystem bomb;
    RowCExplosionSystem row;
    // The casts give the braced list a single element type, without which the loop could not
    // deduce one from three different pointers.
    for (ParticleSystem* s : {static_cast<ParticleSystem*>(&block), static_cast<ParticleSystem*>(&bomb),
                              static_cast<ParticleSystem*>(&row)})
    {
        EXPECT_EQ(s->mEmissionRate, 0);
        EXPECT_TRUE(s->mDrawnByGameplay);
    }
    EXPECT_EQ(block.mAngleMin, 120.0);
    EXPECT_EQ(block.mAngleMax, 420.0);
}

// Reduced motion keeps one particle in four, counted across bursts, so that a game of small
// bursts thins out as much as one of big ones.
TEST(BlockExplosionSystem, KeepOneInFourLeavesAQuarterOfEveryKindOfBurst)
{
    for (const int count : {1, 3, 7})
    {
        BlockExplosionSystem full;
        BlockExplosionSystem thinned;
        test::ParticleRig rigFull;
        test::ParticleRig rigThinned;
        rigFull.Attach(full, 13);
        rigThinned.Attach(thinned, 13);
        thinned.mKeepOneIn = 4;
        // Bursts smaller than four show whether the count carries over. Explode(1) makes 2
        // particles, so 40 bursts make 80 and 20 must remain; a count restarted with every burst
        // would keep 40.
        for (int burst = 0; burst < 40; ++burst)
        {
            full.Explode(count, burst % 4);
            thinned.Explode(count, burst % 4);
        }
        const std::size_t all = full.mParticles.size();
        // The first of every four is kept: a quarter, rounded up.
        EXPECT_EQ(thinned.mParticles.size(), (all + 3) / 4) << "Explode(" << count << ")";
    }
    BombExplosionSystem bombs;
    test::ParticleRig rig;
    rig.Attach(bombs, 2);
    bombs.mKeepOneIn = 4;
    BombExplosionSystem bombsFull;
    test::ParticleRig rigFull;
    rigFull.Attach(bombsFull, 2);
    for (int burst = 0; burst < 10; ++burst)
    {
        bombs.Spawn(2);
        bombsFull.Spawn(2);
    }
    EXPECT_EQ(bombs.mParticles.size(), (bombsFull.mParticles.size() + 3) / 4);
    // Without this, two empty systems would pass, since (0 + 3) / 4 is 0 in whole numbers.
    EXPECT_GT(bombs.mParticles.size(), 0u);
}
