/*
 * Gives particles random starting values, moves and expires them step by step, and draws the
 * visible ones through one sprite batch. Movement advances by the fixed step, while lifetimes and
 * emission are measured on the clock behind Now. Drawing chooses for each particle between its
 * turned shape, an upright one and an upright box around the turned one. The box relies on tables
 * that FindClearEdges builds first, all indexed like mEdgesOf.
 */
#include "Interfaces/ParticleSystem.h"

#include "Classes/Core.h"
#include "Effects/LinearPath.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace KV
{

ParticleSystem::ParticleSystem() : mRandom(static_cast<uint32_t>(std::time(nullptr)))
{
    mEmissionStart = Now();
}

ParticleSystem::~ParticleSystem()
{
    // Particles may outlive this call only if someone else still holds them; none does.
    mParticles.clear();
}

double ParticleSystem::StepSeconds() const
{
    return mCore ? mCore->mStepSeconds : 1.0 / 120.0;
}

int32_t ParticleSystem::RandomInt(int32_t lo, int32_t hi)
{
    if (lo == hi)
        return lo;
    // The distribution requires lo <= hi; unlike U, this does not sort its bounds.
    return std::uniform_int_distribution<int32_t>(lo, hi)(mRandom);
}

double ParticleSystem::U(double a, double b)
{
    if (a == b)
        return a;
    return std::uniform_real_distribution<double>(std::min(a, b), std::max(a, b))(mRandom);
}

void ParticleSystem::InitParticle(TParticle& p, const sf::Vector2f& position, double angleMin,
                                  double angleMax)
{
    // All values come from one generator in this order, so moving a draw changes what a given seed
    // produces.
    p.mLifetime = RandomInt(p.mLifetimeMin, p.mLifetimeMax);
    p.mBirth = Now();
    p.mAcceleration.x = U(p.mAccelerationMin.x, p.mAccelerationMax.x);
    p.mAcceleration.y = U(p.mAccelerationMin.y, p.mAccelerationMax.y);
    p.mDrift.x = U(p.mDriftMin.x, p.mDriftMax.x);
    p.mDrift.y = U(p.mDriftMin.y, p.mDriftMax.y);
    p.mRotationSpeed = U(p.mRotationSpeedMin, p.mRotationSpeedMax);
    p.mScaleSpeed = U(p.mScaleSpeedMin, p.mScaleSpeedMax);
    p.mDamping = U(p.mDampingMin, p.mDampingMax);
    p.mSprite->setPosition(position);

    const double speed = U(p.mSpeedMin, p.mSpeedMax);
    // Angles are in degrees and become radians here. SFML's y axis points down, so 90 sends a
    // particle downwards.
    const double angle = U(angleMin, angleMax) * 0.017453292519943295;
    p.mVelocity = sf::Vector2<double>(std::cos(angle) * speed, std::sin(angle) * speed);

    double rotation = U(p.mRotationMin, p.mRotationMax);
    // Brings the angle into 0 up to but not including 360: -30 becomes 330.
    while (rotation < 0.0)
        rotation += 360.0;
    while (rotation >= 360.0)
        rotation -= 360.0;
    p.mSprite->setRotation(static_cast<float>(rotation));

    const double scale = U(p.mScaleMin, p.mScaleMax);
    p.mSprite->setScale(static_cast<float>(scale), static_cast<float>(scale));

    // Alpha ranges are shares of full opacity, so 0.5 becomes 127. The value is held within 0 to
    // 255 before the cast, as a value outside Uint8 would be undefined.
    const double alpha = std::min(U(p.mAlphaMin, p.mAlphaMax) * 255.0, 255.0);
    p.mSprite->setColor(sf::Color(255, 255, 255, static_cast<sf::Uint8>(std::max(alpha, 0.0))));
}

void ParticleSystem::UpdateParticles()
{
    const double dt = StepSeconds();
    // Survivors are moved forward in place and keep their order. If the second of three expires,
    // the third moves to slot 1 and the resize leaves two.
    size_t kept = 0;
    for (size_t i = 0; i < mParticles.size(); ++i)
    {
        TParticle& p = *mParticles[i];
        sf::Sprite& sprite = *p.mSprite;

        p.mVelocity += p.mAcceleration; // per step, not scaled by dt
        // Damping is the share of velocity kept per second: 0.5 at 120 steps per second keeps
        // about 0.994 each step, which multiplies to 0.5 over the second.
        const double damping = std::pow(p.mDamping, dt);
        p.mVelocity.x *= damping;
        p.mVelocity.y *= damping;
        sprite.move(static_cast<float>(dt * p.mDrift.x + dt * p.mVelocity.x),
                    static_cast<float>(dt * p.mDrift.y + dt * p.mVelocity.y));

        const sf::Vector2f scale = sprite.getScale();
        const float grow = static_cast<float>(dt * p.mScaleSpeed);
        sprite.setScale(scale.x + grow, scale.y + grow);
        if (scale.x * scale.y == 0.f && p.mDieWhenInvisible)
            p.mLifetime = 0;

        if (p.mAlphaSpeed != 0.0)
        {
            sf::Color colour = sprite.getColor();
            // Cut towards zero: any fall, however small, costs at least one unit per step.
            const double a = std::min(255.0, std::max(0.0, colour.a + p.mAlphaSpeed * 255.0 * dt));
            colour.a = static_cast<sf::Uint8>(a);
            if (colour.a == 0 && p.mDieWhenInvisible)
                p.mLifetime = 0;
            sprite.setColor(colour);
        }

        sprite.rotate(static_cast<float>(p.mRotationSpeed * dt));
        // Runs after the built-in changes and before the age test, so a lifetime changed here
        // counts in this same step.
        if (p.mCustomUpdate)
            p.Update();

        if (p.AgeMs() >= p.mLifetime)
            continue; // removed: the next particle takes its place
        if (kept != i)
            mParticles[kept] = std::move(mParticles[i]);
        ++kept;
    }
    mParticles.resize(kept);
}

void ParticleSystem::EmitDefault()
{
    // A rate of 0 switches emission off and would otherwise divide by zero below.
    if (mEmissionRate == 0)
        return;
    // Kept as a real number: 30 per second is an interval of 33.3 ms, not 33, and a rate
    // above 1000 per second does not divide by zero.
    const double interval = 1000.0 / mEmissionRate;
    const sf::Time now = Now();
    const int32_t elapsed = (now - mEmissionStart).asMilliseconds();
    if (elapsed >= interval)
    {
        // At 30 per second, 110 ms hold 3.3 intervals, so three particles are spawned.
        Spawn(static_cast<int32_t>(elapsed / interval));
        mEmissionStart = now; // the remainder is dropped
    }
}

void ParticleSystem::DrawInto(sf::RenderTarget& target)
{
    mDrawTarget = &target;
    Draw();
    // Cleared so that a later plain Draw goes to the window again and no pointer to the caller's
    // target remains.
    mDrawTarget = nullptr;
}

void ParticleSystem::VisibleBounds(std::vector<sf::FloatRect>& bounds) const
{
    bounds.clear();
    for (const auto& p : mParticles)
        if (Shows(*p->mSprite))
            bounds.push_back(p->mSprite->getGlobalBounds());
}

void ParticleSystem::DrawDefault()
{
    DrawParticles(false);
}

void ParticleSystem::DrawGlow()
{
    DrawParticles(true);
}

bool ParticleSystem::DrawnUpright(const sf::Sprite& sprite) const
{
    return std::find(mUprightTextures.begin(), mUprightTextures.end(), sprite.getTexture()) !=
           mUprightTextures.end();
}

void ParticleSystem::FindClearEdges()
{
    // Reading textures back is slow, so the tables are rebuilt only when the list of texture
    // pointers differs. New pixels in the same texture object go unnoticed.
    if (mEdgesOf == mTextures)
        return;
    mEdgesOf = mTextures;
    mClearEdges.clear();
    mPadded.clear();
    mPadding.clear();
    mReach.clear();
    for (const sf::Texture* t : mTextures)
    {
        // Every texture gets an entry in all the tables, even a null or unsuitable one, so that
        // one index fits them all.
        mClearEdges.push_back(t && SpriteBatch::ClearAtEdges(*t));
        mPadded.emplace_back();
        mPadding.push_back(0);
        mReach.push_back(0.f);
        if (!mClearEdges.back())
            continue;
        // A box's corners lie within sqrt(2) times the picture's half diagonal of its middle.
        const sf::Vector2u size = t->getSize();
        const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
        // A 64 x 64 picture has a diagonal of about 90.5; times 0.7072 less 32 is just over 32,
        // rounded up to 33, plus 1 makes a margin of 34 and a padded side of 132.
        const int pad = static_cast<int>(std::ceil(std::hypot(w, h) * 0.7072f - std::min(w, h) / 2.f)) + 1;
        sf::Image padded;
        padded.create(size.x + 2 * static_cast<unsigned int>(pad),
                      size.y + 2 * static_cast<unsigned int>(pad), sf::Color::Transparent);
        const sf::Image picture = t->copyToImage();
        mReach.back() = SpriteBatch::Reach(picture);
        padded.copy(picture, static_cast<unsigned int>(pad), static_cast<unsigned int>(pad));
        auto texture = std::make_unique<sf::Texture>();
        // On failure the padded entry stays null, and the particle's box is read from the picture
        // itself.
        if (!LinearPath::Load(*texture, padded))
            continue;
        texture->setSmooth(t->isSmooth());
        mPadded.back() = std::move(texture);
        mPadding.back() = pad;
    }
}

bool ParticleSystem::DrawnBoxed(const sf::Sprite& sprite, const sf::BlendMode& blend) const
{
    // A particle at a multiple of 90 degrees is an upright rectangle already and needs no box.
    if (!LinearPath::Enabled() || std::fmod(sprite.getRotation(), 90.f) == 0.f ||
        (blend != sf::BlendAlpha && blend != sf::BlendAdd))
        return false;
    const sf::Texture* texture = sprite.getTexture();
    if (!texture || texture->isRepeated())
        return false;
    const sf::Vector2u size = texture->getSize();
    // The edge test covered the whole texture; a part of it may have opaque pixels at its border.
    if (sprite.getTextureRect() != sf::IntRect(0, 0, static_cast<int>(size.x), static_cast<int>(size.y)))
        return false;
    const std::size_t i = EdgesIndex(texture);
    return i < mEdgesOf.size() && mClearEdges[i];
}

std::size_t ParticleSystem::EdgesIndex(const sf::Texture* texture) const
{
    return static_cast<std::size_t>(std::find(mEdgesOf.begin(), mEdgesOf.end(), texture) - mEdgesOf.begin());
}

void ParticleSystem::DrawParticles(bool glow)
{
    sf::RenderTarget* target = mDrawTarget ? mDrawTarget : mWindow;
    if (!target)
        return;
    // Hundreds of small sprites as a few draws (see SpriteBatch).
    // With particles to draw, the system's textures are decoded and can be read back.
    if (LinearPath::Enabled() && !mParticles.empty())
        FindClearEdges();
    sf::Sprite upright;
    for (const auto& p : mParticles)
    {
        if (!Shows(*p->mSprite))
            continue;
        const bool drawnUpright = DrawnUpright(*p->mSprite);
        if (drawnUpright)
        {
            // Works on a copy, so the particle keeps its rotation.
            upright = *p->mSprite;
            upright.setRotation(0.f);
        }
        const sf::Sprite& sprite = drawnUpright ? upright : *p->mSprite;
        const bool boxed = !drawnUpright && DrawnBoxed(sprite, p->mBlendMode);
        // A boxed particle is read from its picture's padded copy, where there is one.
        const sf::Sprite* read = &sprite;
        sf::Sprite padded;
        // The size of mEdgesOf stands for "no entry", so the bounds test below also skips
        // particles that are not boxed.
        const std::size_t edges = boxed ? EdgesIndex(sprite.getTexture()) : mEdgesOf.size();
        if (edges < mEdgesOf.size() && mPadded[edges])
        {
            const int pad = mPadding[edges];
            const sf::Vector2u size = sprite.getTexture()->getSize();
            padded = sprite;
            padded.setTexture(*mPadded[edges]);
            // Selects the picture inside its margin at its old size, so the transform of the
            // unpadded sprite still fits.
            padded.setTextureRect(sf::IntRect(pad, pad, static_cast<int>(size.x), static_cast<int>(size.y)));
            read = &padded;
        }
        // Adds one copy and dims it. The scaling calls affect what was added last, so they must
        // directly follow their add. A boxed particle has a valid index into mReach, because
        // DrawnBoxed found its texture in mEdgesOf.
        const auto add = [&](const sf::Transform& transform)
        {
            if (boxed)
                mBatch.AddBoxed(*read, transform, p->mBlendMode, 0.f, mReach[edges]);
            else
                mBatch.Add(sprite, transform, p->mBlendMode);
            // Under a software renderer one share a particle: a particle of one colour stays
            // on its fast path (see SpriteBatch::ScaleLastAlphaEvenly).
            if (mLightAt && LinearPath::Enabled())
                mBatch.ScaleLastAlphaEvenly(mLightAt);
            else if (mLightAt)
                mBatch.ScaleLastAlpha(mLightAt);
        };
        add(sprite.getTransform());
        if (glow)
        {
            // Again at a third of its size, about the same origin.
            sf::Sprite small(sprite);
            small.setScale(sprite.getScale() / 3.f);
            // Only the transform of the small copy is used; picture and colour come from the same
            // sprite as the full-size one.
            add(small.getTransform());
        }
    }
    mBatch.Draw(*target);
}

} // namespace KV
