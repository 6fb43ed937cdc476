#pragma once

#include "Effects/SpriteBatch.h"
#include "Interfaces/TParticle.h"

#include <SFML/Graphics.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace KV
{

class Core;

// An emitter: owns its live particles, creates them with randomised values, advances them
// once per fixed step and draws them. Registered with the ParticleManager, which owns it.
class ParticleSystem
{
public:
    ParticleSystem();
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Loads the system's textures through the asset manager.
    virtual void LoadContent() = 0;
    virtual void Draw() = 0;
    // Draw, into `target` instead of the window (a backdrop composing its layers in a texture).
    void DrawInto(sf::RenderTarget& target);
    // Replaces the contents of `bounds` with the bounds of every particle Draw would draw.
    void VisibleBounds(std::vector<sf::FloatRect>& bounds) const;
    // Automatic emission at mEmissionRate particles per second.
    virtual void Emit() = 0;
    virtual void Spawn(int32_t count) = 0;

    void SetPosition(float x, float y) { mPosition = sf::Vector2f(x, y); }
    // Advances every particle one fixed step and removes the ones whose time is up.
    void UpdateParticles();
    // Draws the per-particle values of `particle` from its ranges and places it at `position`.
    void InitParticle(TParticle& particle, const sf::Vector2f& position, double angleMin, double angleMax);

    // Uniform integer in [lo, hi]; no draw when the bounds are equal.
    int32_t RandomInt(int32_t lo, int32_t hi);
    // Uniform real between a and b in either order; a itself, without a draw, when a == b.
    double U(double a, double b);
    // The system's clock: real time unless a test gives it its own.
    sf::Time Now() const { return mTimeSource ? mTimeSource() : mClock.getElapsedTime(); }
    // The fixed step in seconds (the core's, or 1/120 without one).
    double StepSeconds() const;

    std::mt19937 mRandom;
    bool mDrawnByGameplay = true;
    sf::RenderWindow* mWindow = nullptr;
    // Where Draw draws for the moment: the window unless DrawInto says otherwise.
    sf::RenderTarget* mDrawTarget = nullptr;
    Core* mCore = nullptr;
    sf::Vector2f mPosition;
    uint16_t mEmissionRate = 20;
    // When the emission clock was last restarted, on the system's clock.
    sf::Time mEmissionStart;
    double mAngleMin = 0.0;
    double mAngleMax = 360.0;
    std::vector<std::shared_ptr<TParticle>> mParticles;
    // Set by tests to run lifetimes and emission on a clock they control.
    std::function<sf::Time()> mTimeSource;
    // When set, the share of light that reaches a point of the target: every particle is
    // dimmed by it at its corners. For additive particles drawn before a translucent layer that
    // the owner draws beneath them instead (see LightUnderLayer).
    std::function<float(const sf::Vector2f&)> mLightAt;
    // Keeps only every n-th particle created (reduced motion sets 4: a quarter of each burst).
    // The count runs on across bursts, so small bursts thin out evenly too.
    int32_t mKeepOneIn = 1;
    // Particles on these textures are drawn upright, whatever their rotation: for pictures that
    // look the same turned (round sparks and motes) under a software renderer, whose fast path
    // takes only upright rectangles (a turned one takes its 64 x 64 tiles of the frame off that
    // path, see LinearPath). The particles keep their rotation; only the drawing leaves it out.
    // Other turned particles are drawn as the upright rectangles around them where their
    // pictures allow it (see DrawnBoxed).
    std::vector<const sf::Texture*> mUprightTextures;

protected:
    // The common automatic emission: Spawn(elapsed / interval) once the interval has passed,
    // dropping the remainder.
    void EmitDefault();
    // The common drawing: every visible particle with its blend mode.
    void DrawDefault();
    // The glow drawing of the backgrounds: each particle again at a third of its size.
    void DrawGlow();
    // Constructs a particle of kind P, puts it on texture `texture`, initialises and appends it.
    // A system whose textures were never loaded makes nothing.
    template <class P>
    P* Create(size_t texture, const sf::Vector2f& position, double angleMin, double angleMax)
    {
        if (texture >= mTextures.size() || !mTextures[texture])
            return nullptr;
        if (mKeepOneIn > 1 && mCreated++ % static_cast<uint32_t>(mKeepOneIn) != 0)
            return nullptr;
        auto particle = std::make_shared<P>(this);
        particle->InitSprite(*mTextures[texture]);
        InitParticle(*particle, position, angleMin, angleMax);
        mParticles.push_back(particle);
        return particle.get();
    }

public:
    // Textures of the system's kinds, owned by the asset manager.
    std::vector<const sf::Texture*> mTextures;

private:
    // Every visible particle, with `glow` each again at a third of its size, in batches.
    void DrawParticles(bool glow);
    // A particle shrunk to nothing or faded out draws nothing.
    static bool Shows(const sf::Sprite& sprite)
    {
        return sprite.getScale().x > 0.f && sprite.getColor().a > 0;
    }
    bool DrawnUpright(const sf::Sprite& sprite) const;
    // Whether a turned particle is drawn as the upright rectangle around it
    // (SpriteBatch::AddBoxed): under a software renderer, on a texture of this system whose
    // edges are transparent, shown whole and not repeated, with a blend that adds nothing
    // there. A particle dimmed at its corners (mLightAt) is dimmed at the rectangle's corners
    // then: the same share of light, sampled a few pixels further out.
    bool DrawnBoxed(const sf::Sprite& sprite, const sf::BlendMode& blend) const;
    // Finds out which of mTextures have transparent edges, once for each set of textures.
    void FindClearEdges();
    // Where `texture` stands in mEdgesOf (its size when it is not there).
    std::size_t EdgesIndex(const sf::Texture* texture) const;
    SpriteBatch mBatch;
    // Which of the textures in mEdgesOf (mTextures when last looked at) have transparent edges.
    std::vector<const sf::Texture*> mEdgesOf;
    std::vector<bool> mClearEdges;
    // For each of those with clear edges, under a software renderer: the picture amid a
    // transparent margin wide enough that a turned particle's box, read from it, never reads
    // past its edges. Mesa's fast path interpolates texture coordinates only from 0 to 1: a
    // box read from the picture itself reaches past them at its corners and was shaded the
    // slow way (the same pixels: the picture's own edges are transparent too).
    std::vector<std::unique_ptr<sf::Texture>> mPadded;
    std::vector<int> mPadding;
    // How far from its middle each of those pictures can give anything (SpriteBatch::Reach):
    // a turned round or hexagonal picture's box keeps only the square around that.
    std::vector<float> mReach;
    sf::Clock mClock;
    uint32_t mCreated = 0;
};

} // namespace KV
