#pragma once

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace KV
{

// One named run of frames of a sprite sheet.
struct AnimSequence
{
    uint16_t mStart = 0;
    uint16_t mEnd = 0;
    uint16_t mFrameDuration = 0; // milliseconds per frame; 0 never steps
    std::string mFollowUp;       // sequence started when this one ends; empty stops
};

// Frame stepping through a sprite sheet cut into a grid of equal frames, numbered row by row.
// Kept free of textures and windows: it knows the sheet only by its pixel size and produces the
// texture rectangle to show, so the rules can run (and be tested) without a display. The screen
// that draws a block copies mTextureRect, mOrigin and mScale onto its own sprite.
class Animation
{
public:
    explicit Animation(int frameWidth = 50, int frameHeight = 50);
    virtual ~Animation() = default;

    // Uses a sheet of the given pixel size. The first sheet shows whole, like a fresh sprite
    // given a texture; frames are cut from it once its width is a multiple of the frame width.
    void SetSheet(unsigned int sheetWidth, unsigned int sheetHeight);
    void AddSequence(const std::string& name, uint16_t start, uint16_t end, uint16_t frameDuration,
                     const std::string& followUp);
    void PlaySequence(const std::string& name);
    // Lets `elapsedMs` pass on the step clock, then steps as the clock says. The game calls it
    // once per fixed update with the update's length.
    void Update(double elapsedMs);

    bool IsPlaying() const { return mPlaying; }
    // The named runs of frames, as added.
    const std::map<std::string, AnimSequence>& Sequences() const;
    const std::string& CurrentSequence() const { return mCurrentName; }

    // The step clock: milliseconds since the last frame step or sequence start.
    double mClockMs = 0.0;
    sf::IntRect mFrameRect;
    double mPosition = 0.0;
    bool mPlaying = false;
    uint16_t mStartFrame = 0;
    uint16_t mEndFrame = 0;
    uint16_t mColumns = 0;
    uint16_t mFrameDuration = 0;
    std::string mFollowUp;

    // What a sprite would show: the sheet (once set), its current texture rectangle, the
    // origin and the scale.
    bool mHasSheet = false;
    sf::Vector2u mSheetSize;
    sf::IntRect mTextureRect;
    sf::Vector2f mOrigin;
    sf::Vector2f mScale{1.f, 1.f};

private:
    void ShowCurrentFrame();
    std::string mCurrentName;
    // Every block of a type has the same runs, and the searches copy blocks by the million:
    // copies share one table, which is copied only when a run is added to a shared one.
    std::shared_ptr<std::map<std::string, AnimSequence>> mSequences;
};

} // namespace KV
