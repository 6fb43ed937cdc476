#pragma once

#include "Effects/AlphaMask.h"

#include <SFML/Graphics/Image.hpp>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KV
{

class PakReader;

// Decodes the pictures of a list of pack entries on worker threads while the main thread
// (which alone may talk to the renderer) uploads them one after another in the list's order.
// PNG decoding is most of a texture's loading time; with it spread over the cores the
// start-up and every screen change that brings pictures back go faster. Only a few decoded
// pictures wait at a time, so memory does not grow with the length of the list.
class TextureDecoder
{
public:
    struct Picture
    {
        sf::Image image;
        AlphaMask mask;
        bool ok = false;
    };

    TextureDecoder() = default;
    ~TextureDecoder();
    TextureDecoder(const TextureDecoder&) = delete;
    TextureDecoder& operator=(const TextureDecoder&) = delete;

    // Starts decoding `files` (entry names of `pack`, which must be open and unscrambled) on up
    // to `workers` threads, each reading the pack file through a stream of its own. Entries the
    // pack lacks are left to the caller's own loading (and its error report). Ends any earlier
    // list first.
    void Start(const PakReader& pack, const std::vector<std::string>& files, unsigned int workers,
               unsigned int ahead = 4);
    // The decoded picture of `file`, waiting for it if need be. False when the file is not in
    // the list, was already taken, or could not be read or decoded: the caller then loads it
    // itself, as it would have without the decoder.
    bool Take(const std::string& file, Picture& out);
    // Take would not wait on a worker for `file`: its picture is decoded (or failed), or the
    // file is not in the list.
    bool Ready(const std::string& file);
    // Drops whatever was not taken and joins the workers.
    void Stop();

private:
    enum class State : uint8_t
    {
        Waiting,
        Decoding,
        Done,
        Taken
    };
    struct Job
    {
        std::string file;
        uint32_t offset = 0;
        uint32_t size = 0;
        State state = State::Waiting;
        std::unique_ptr<Picture> picture;
    };

    void Work();

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Job> mJobs;
    std::map<std::string, size_t> mIndex;
    std::vector<std::thread> mWorkers;
    std::string mPath;
    size_t mNext = 0;        // the next job a worker claims
    unsigned int mWaiting = 0; // decoded and not yet taken, or being decoded
    unsigned int mAhead = 4;
    bool mStopping = false;
};

} // namespace KV
