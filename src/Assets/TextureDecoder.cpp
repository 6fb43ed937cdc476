/*
 * Runs a list of decoding jobs on worker threads and hands each finished picture over once. Start
 * fills the job list, workers claim jobs in order, and Take waits for a picture being decoded or
 * gives an unclaimed job back to the caller. One mutex guards the job states and counters, and one
 * condition variable signals changes in both directions. The job list keeps its size while workers
 * run, so references into it stay valid.
 */
#include "Assets/TextureDecoder.h"

#include "Assets/ImageDecode.h"
#include "Assets/PakReader.h"

#include <algorithm>
#include <fstream>

namespace KV
{

TextureDecoder::~TextureDecoder()
{
    Stop();
}

void TextureDecoder::Start(const PakReader& pack, const std::vector<std::string>& files, unsigned int workers,
                           unsigned int ahead)
{
    Stop();
    if (!pack.mKey.empty() || pack.mPath.empty())
        return; // scrambled packs are read the one way the reader knows
    std::lock_guard<std::mutex> lock(mMutex);
    mPath = pack.mPath;
    // With zero allowed ahead, the workers' wait could never let a job be claimed.
    mAhead = std::max(1u, ahead);
    for (const std::string& file : files)
    {
        const auto entry = pack.mDirectory.find(file);
        // Names missing from the pack and repeated names get no job, so Take returns false for the
        // former and a repeated name can be taken once.
        if (entry == pack.mDirectory.end() || mIndex.count(file))
            continue;
        Job job;
        job.file = file;
        job.offset = entry->second.mOffset;
        job.size = entry->second.mSize;
        mIndex[file] = mJobs.size();
        mJobs.push_back(std::move(job));
    }
    if (mJobs.empty())
        return;
    const unsigned int count = std::max(1u, std::min<unsigned int>(workers, static_cast<unsigned int>(mJobs.size())));
    for (unsigned int i = 0; i < count; ++i)
        mWorkers.emplace_back(&TextureDecoder::Work, this);
}

void TextureDecoder::Work()
{
    std::ifstream file(mPath, std::ios::binary);
    std::vector<char> bytes;
    for (;;)
    {
        size_t index;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            // Claim the next job still waiting, unless enough pictures already wait.
            mChanged.wait(lock, [&] {
                while (mNext < mJobs.size() && mJobs[mNext].state != State::Waiting)
                    ++mNext;
                return mStopping || mNext >= mJobs.size() || mWaiting < mAhead;
            });
            if (mStopping || mNext >= mJobs.size())
                return;
            index = mNext++;
            mJobs[index].state = State::Decoding;
            // Counted at the claim and not at the end of decoding, so pictures in progress use up
            // the allowance too. With mAhead 4 and three pictures finished, one more job can
            // start.
            ++mWaiting;
        }
        auto picture = std::make_unique<Picture>();
        // Read without the lock: offset and size do not change after Start, and a claimed job
        // belongs to this worker until it is marked Done.
        const uint32_t offset = mJobs[index].offset, size = mJobs[index].size;
        bytes.resize(size);
        // A failed read leaves error flags on the stream; without clearing them, one short entry
        // would make the later ones fail too.
        file.clear();
        if (file && size > 0 && file.seekg(offset) && file.read(bytes.data(), static_cast<std::streamsize>(size)) &&
            DecodeImage(bytes.data(), bytes.size(), picture->image))
        {
            picture->mask = AlphaMask(picture->image);
            picture->ok = true;
        }
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // A failed picture is stored and marked Done as well, with ok false, so that a waiting
            // Take wakes up and can return false.
            mJobs[index].picture = std::move(picture);
            mJobs[index].state = State::Done;
        }
        mChanged.notify_all();
    }
}

bool TextureDecoder::Take(const std::string& file, Picture& out)
{
    std::unique_lock<std::mutex> lock(mMutex);
    const auto found = mIndex.find(file);
    if (found == mIndex.end())
        return false;
    Job& job = mJobs[found->second];
    if (job.state == State::Taken)
        return false;
    if (job.state == State::Waiting)
    {
        // Not started yet (asked out of order): the caller loads it now; no worker will.
        job.state = State::Taken;
        mChanged.notify_all();
        return false;
    }
    mChanged.wait(lock, [&] { return job.state == State::Done; });
    job.state = State::Taken;
    // Frees a place for the next job even when the picture turns out to have failed.
    --mWaiting;
    std::unique_ptr<Picture> picture = std::move(job.picture);
    lock.unlock();
    mChanged.notify_all();
    if (!picture || !picture->ok)
        return false;
    out = std::move(*picture);
    return true;
}

// A job no worker has claimed counts as not ready: Take would not block on it, but would leave the
// decoding to the caller.
bool TextureDecoder::Ready(const std::string& file)
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto found = mIndex.find(file);
    if (found == mIndex.end())
        return true;
    const State state = mJobs[found->second].state;
    return state == State::Done || state == State::Taken;
}

void TextureDecoder::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Set under the lock so that a worker between checking the flag and falling asleep cannot
        // miss the wake-up.
        mStopping = true;
    }
    mChanged.notify_all();
    // Joined without holding the mutex, which the workers need to store their last picture. A
    // picture being decoded is finished first, since the flag is checked between jobs.
    for (std::thread& worker : mWorkers)
        worker.join();
    std::lock_guard<std::mutex> lock(mMutex);
    mWorkers.clear();
    mJobs.clear();
    mIndex.clear();
    mNext = 0;
    mWaiting = 0;
    mStopping = false;
}

} // namespace KV
