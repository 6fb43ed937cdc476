/*
 * Turns elapsed time into a frame number and that number into a texture rectangle. PlaySequence
 * loads a run's values into the playing state, Update moves the position on and starts the
 * follow-up at the end, and ShowCurrentFrame cuts the rectangle once a sheet has given a column
 * count.
 */
#include "GameClasses/Animation.h"

#include <cmath>

namespace KV
{

Animation::Animation(int frameWidth, int frameHeight) : mFrameRect(0, 0, frameWidth, frameHeight) {}

void Animation::SetSheet(unsigned int sheetWidth, unsigned int sheetHeight)
{
    if (mFrameRect.width <= 0 || mFrameRect.height <= 0)
        return;
    mPosition = 0.0;
    // A sprite that had no texture takes the whole texture as its rectangle; one that had one
    // keeps its rectangle.
    if (!mHasSheet)
        mTextureRect = sf::IntRect(0, 0, static_cast<int>(sheetWidth), static_cast<int>(sheetHeight));
    mHasSheet = true;
    mSheetSize = sf::Vector2u(sheetWidth, sheetHeight);
    // Runs before the column count is worked out, so a first sheet still shows whole until a
    // sequence starts or steps.
    ShowCurrentFrame();
    if (sheetWidth % static_cast<unsigned int>(mFrameRect.width) == 0)
        mColumns = static_cast<uint16_t>(sheetWidth / static_cast<unsigned int>(mFrameRect.width));
}

void Animation::AddSequence(const std::string& name, uint16_t start, uint16_t end, uint16_t frameDuration,
                            const std::string& followUp)
{
    if (!mSequences)
        mSequences = std::make_shared<std::map<std::string, AnimSequence>>();
    else if (mSequences.use_count() > 1)
        mSequences = std::make_shared<std::map<std::string, AnimSequence>>(*mSequences);
    // The first definition of a name stays.
    mSequences->emplace(name, AnimSequence{start, end, frameDuration, followUp});
}

const std::map<std::string, AnimSequence>& Animation::Sequences() const
{
    static const std::map<std::string, AnimSequence> kNone;
    return mSequences ? *mSequences : kNone;
}

void Animation::PlaySequence(const std::string& name)
{
    const auto& sequences = Sequences();
    auto it = sequences.find(name);
    // An unknown name, also one reached as a follow-up, stops the stepping and leaves the last
    // frame showing.
    if (it == sequences.end())
    {
        mPlaying = false;
        return;
    }
    const AnimSequence seq = it->second; // copied: the follow-up may name this very sequence
    mCurrentName = name;
    mFollowUp = seq.mFollowUp;
    mStartFrame = seq.mStart;
    mEndFrame = seq.mEnd;
    mFrameDuration = seq.mFrameDuration;
    mPlaying = true;
    mPosition = seq.mStart;
    ShowCurrentFrame();
    mClockMs = 0.0;
}

void Animation::Update(double elapsedMs)
{
    mClockMs += elapsedMs;
    if (!mPlaying || mFrameDuration == 0)
        return;
    const double wholeMs = std::floor(mClockMs);
    // The fraction is kept in the position: 150 ms at 100 ms a frame adds 1.5, so clearing the
    // clock below loses only parts of a millisecond.
    const double k = wholeMs / mFrameDuration;
    if (k < 1.0)
        return;
    // A run whose start is not below its end holds its start frame for one duration and then ends.
    if (mStartFrame < mEndFrame)
        mPosition += k;
    if (mPosition >= mEndFrame)
    {
        if (!mFollowUp.empty())
            PlaySequence(mFollowUp);
        else
            mPlaying = false;
    }
    ShowCurrentFrame();
    mClockMs = 0.0;
}

void Animation::ShowCurrentFrame()
{
    if (mColumns == 0)
        return;
    const int f = static_cast<int>(std::floor(mPosition));
    // With 4 columns of 50 x 50 frames, frame 6 is column 2 of row 1, at (100, 50).
    mFrameRect.left = (f % mColumns) * mFrameRect.width;
    mFrameRect.top = (f / mColumns) * mFrameRect.height;
    mTextureRect = mFrameRect;
}

} // namespace KV
