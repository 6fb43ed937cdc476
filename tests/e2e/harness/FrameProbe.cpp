/*
 * Drives and measures a running game from inside its update and draw calls. Update counts the
 * steps and, as the options ask, plays the game, repeats the fade, hides screens and marks a
 * still; the next Draw saves that still from the window. With a report path set, Draw also records
 * one entry per frame after the warm-up, and Report sums them up before the game quits. The update
 * count ties it together: it times the moves and the stills and, after FreezeTime, is the
 * particles' clock.
 */
#include "FrameProbe.h"

#include "Classes/AssetManager.h"
#include "Classes/GameCore.h"
#include "Classes/ParticleManager.h"
#include "Classes/ScreenManager.h"
#include "Interfaces/ParticleSystem.h"
#include "screens/BackgroundArcade.h"
#include "screens/GameMain.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace KV
{

namespace
{
// Sorts its own copy, so the caller's frame order survives, and takes the nearest rank without
// interpolating: for four values and q 0.5, 0.5 * 3 + 0.5 = 2 picks the third. An empty list gives
// 0, which is what a category without frames reports.
double Percentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Reads the kernel's high-water mark of resident memory, which /proc gives in KiB. The 6 skips the
// label, and atol passes over the blanks and stops at the unit. Gives -1 when the line cannot be
// found.
long PeakMemoryKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// CPU time of the whole process (every thread, the renderer's included), in seconds.
double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

FrameProbe::FrameProbe(const Options& options) : mOptions(options) {}

// Makes the particles depend on the update count instead of real time: at 120 updates a second,
// update 60 reads as 500000 microseconds. Seeds are handed out in the order of mSystems, so a
// change in that order or in the number of systems changes the pictures, the arcade background's
// included. The clocks capture this probe, which must outlive their use.
void FrameProbe::FreezeTime()
{
    uint32_t seed = 1000;
    for (ParticleSystem* system : mParticleManager->mSystems)
    {
        system->mTimeSource = [this]
        { return sf::microseconds(static_cast<sf::Int64>(mUpdates) * 1000000 / 120); };
        // Emission restarts at the new clock's zero, and particles made before the switch are
        // dropped along with it.
        system->mEmissionStart = sf::Time::Zero;
        system->mParticles.clear();
        system->mRandom.seed(seed++);
    }
    if (auto* arcade = dynamic_cast<BackgroundArcade*>(mScreenManager->GetScreen("bg_arcade")))
        arcade->mRandom.seed(seed++);
}

void FrameProbe::Update()
{
    // Counted first, so the moves and stills below compare against a number that includes this
    // step.
    ++mUpdates;
    auto* game = dynamic_cast<GameMain*>(mScreenManager->GetScreen("game_main"));
    if (mOptions.autopilot && game && game->mActive && mOptions.scene == "game")
        Autopilot(*game);
    if (mOptions.repeatFade && !mCore->mScreenFading)
    {
        // Back to black and up again, over and over: every frame pays the fade pass.
        mCore->mScreenFadeValue = 0.f;
        mCore->mScreenFadeTarget = 1.f;
        mCore->mScreenFadeSpeed = 1.f;
        mCore->mScreenFading = true;
    }
    // Screens left out of the run, to see what each one costs.
    for (const std::string& id : mOptions.hidden)
        if (TScreen* screen = mScreenManager->GetScreen(id))
            screen->mActive = false;
    // Only the next entry is compared, and for equality, so the list must rise strictly: an entry
    // already passed would hold back those after it.
    if (mNextStill < mOptions.stillUpdates.size() && mUpdates == mOptions.stillUpdates[mNextStill])
    {
        // No further update in this frame: the picture drawn next shows exactly this count.
        mCore->mAccumulator = 0.0;
        mCaptureNow = true;
    }
}

void FrameProbe::Autopilot(GameMain& game)
{
    if (!game.Board())
        return;
    GameBoard& board = *game.Board();
    if (board.mResultShown)
    {
        // A result ends nothing here: start again at once, as the game-over screen would.
        mScreenManager->DeactivateScreen("game_over");
        game.RestartLevel();
        game.ReturnFocus();
        return;
    }
    // A move waits for both its time and a quiet board, so moves can lie further apart than
    // mNextMove asks.
    if (mUpdates < mNextMove || !board.IsQuiet())
        return;
    // Drop on the lower side of the well, alternating between its parts, swapping now and then.
    int best = 0, bestHeight = 1000;
    for (int column = 0; column < 5; ++column)
    {
        // The height is the number of blocks in this column and its right neighbour, so the five
        // starting columns cover six.
        int height = 0;
        for (const auto& block : board.mBlocks)
        {
            const int c = block->Column();
            if (c == column || c == column + 1)
                ++height;
        }
        // The bonus of 3 changes column every 97 updates: it favours column 0 up to update 96,
        // then column 4, then column 3.
        height += ((column + mUpdates / 97) % 5 == 0) ? -3 : 0; // move about a little
        // On a tie the leftmost column stays chosen.
        if (height < bestHeight)
        {
            bestHeight = height;
            best = column;
        }
    }
    board.mSelectorColumn = best;
    if (mUpdates % 3 == 0)
        board.Swap();
    board.Drop();
    mNextMove = mUpdates + 30; // a quarter of a second between moves
}

void FrameProbe::Capture(sf::RenderWindow& window)
{
    sf::Texture copy;
    if (copy.create(window.getSize().x, window.getSize().y))
    {
        // Copies what has been drawn to the window so far, so anything drawn after the probe is
        // absent from the still.
        copy.update(window);
        const std::string path = mOptions.stillPrefix + std::to_string(mUpdates) + ".png";
        copy.copyToImage().saveToFile(path);
        mCore->mLog << "FrameProbe::Capture() " << path << std::endl;
    }
    // Done even when the texture could not be created, so that a failed still does not block the
    // later ones.
    mCaptureNow = false;
    // After the last still the run ends here only if no report is wanted; otherwise Draw ends it
    // once the timed stretch is over.
    if (++mNextStill >= mOptions.stillUpdates.size() && mOptions.reportPath.empty())
        mCore->Quit(0);
}

void FrameProbe::Draw(sf::RenderWindow& window)
{
    if (mCaptureNow)
        Capture(window);
    if (mDone || mOptions.reportPath.empty())
        return;
    // Restarted during the warm-up too, so an interval spans one draw to the next. A still is
    // saved before this point, and its cost therefore counts in this frame.
    const double frameMs = mSinceLastDraw.restart().asMicroseconds() / 1000.0;
    const double elapsed = mSinceStart.getElapsedTime().asSeconds();
    if (elapsed < mOptions.warmup)
        return;
    if (!mStarted)
    {
        mStarted = true; // the first interval still holds the warm-up's last frame
        // Both baselines are taken at the same moment, so that CPU and wall time in the report
        // cover the same stretch.
        mCpuAtStart = CpuSeconds();
        mWallAtStart = elapsed;
        return;
    }
    auto* game = dynamic_cast<GameMain*>(mScreenManager->GetScreen("game_main"));
    // The flags stay false without an active game and board, and such frames count as calm.
    Frame f{frameMs, false, false, false, 0, 0};
    if (game && game->mActive && game->Board())
    {
        f.split = game->SplitVisible();
        f.darken = game->Result() == 2;
        f.blast = game->BlastOffset() != sf::Vector2f();
        f.blocks = static_cast<int>(game->Board()->mBlocks.size());
    }
    for (const ParticleSystem* system : mParticleManager->mSystems)
        f.particles += static_cast<int>(system->mParticles.size());
    mFrames.push_back(f);
    // The end is measured from the start of the clock: a warm-up of 5 s and a run of 20 s stop at
    // the first frame from 25 s on.
    if (elapsed >= mOptions.warmup + mOptions.run)
    {
        // Keeps draws that still come after the quit request from adding frames or reporting
        // twice.
        mDone = true;
        Report();
        mCore->Quit(0);
    }
}

void FrameProbe::Report()
{
    const double cpu = CpuSeconds() - mCpuAtStart;
    const double wall = mSinceStart.getElapsedTime().asSeconds() - mWallAtStart;
    std::vector<double> all, calm, split, blast, still;
    double particles = 0, blocks = 0;
    int maxParticles = 0;
    for (const Frame& f : mFrames)
    {
        all.push_back(f.ms);
        // A split frame goes to the split list even if it is also darkened or shaken. A frame that
        // is only darkened counts in the overall figures alone. The rest are calm, divided further
        // into blast and still.
        if (f.split)
            split.push_back(f.ms);
        else if (!f.darken)
        {
            calm.push_back(f.ms);
            (f.blast ? blast : still).push_back(f.ms);
        }
        particles += f.particles;
        blocks += f.blocks;
        maxParticles = std::max(maxParticles, f.particles);
    }
    const double n = std::max<double>(1.0, static_cast<double>(mFrames.size()));
    const sf::Vector2u size = mCore->mWindow.getSize();
    std::ostringstream out;
    char line[256];
    std::snprintf(line, sizeof line, "scene %s, window %ux%u, %zu frames in %.1f s (%.1f fps)\n",
                  mOptions.scene.c_str(), size.x, size.y, mFrames.size(), wall,
                  mFrames.size() / std::max(wall, 1e-9));
    out << line;
    std::snprintf(line, sizeof line, "all frames:            median %.2f ms, p99 %.2f ms\n",
                  Percentile(all, 0.5), Percentile(all, 0.99));
    out << line;
    if (mOptions.scene == "game")
    {
        std::snprintf(line, sizeof line, "no effect (%5zu):      median %.2f ms, p99 %.2f ms\n", calm.size(),
                      Percentile(calm, 0.5), Percentile(calm, 0.99));
        out << line;
        std::snprintf(line, sizeof line, "  backdrop still (%5zu): median %.2f ms, p99 %.2f ms\n",
                      still.size(), Percentile(still, 0.5), Percentile(still, 0.99));
        out << line;
        std::snprintf(line, sizeof line, "  blast shake (%5zu):    median %.2f ms, p99 %.2f ms\n",
                      blast.size(), Percentile(blast, 0.5), Percentile(blast, 0.99));
        out << line;
        std::snprintf(line, sizeof line, "colour split (%5zu):   median %.2f ms, p99 %.2f ms\n", split.size(),
                      Percentile(split, 0.5), Percentile(split, 0.99));
        out << line;
        std::snprintf(line, sizeof line,
                      "well: %.1f blocks on average; particles: %.1f on average, %d at most\n", blocks / n,
                      particles / n, maxParticles);
        out << line;
    }
    std::snprintf(line, sizeof line, "CPU: %.2f ms per frame, %.2f CPU-s per s\n", 1000.0 * cpu / n,
                  cpu / std::max(wall, 1e-9));
    out << line;
    double textureBytes = 0;
    size_t decoded = 0;
    for (const auto& entry : mAssetManager->mTextures)
        if (entry.second->mLoaded && entry.second->mAsset)
        {
            const sf::Vector2u t = entry.second->mAsset->getSize();
            // Estimated at four bytes a texel: 1024 by 512 counts as 2 MB.
            textureBytes += 4.0 * t.x * t.y;
            decoded += t.x * t.y > 0 ? 1 : 0;
        }
    std::snprintf(
        line, sizeof line, "peak memory (VmHWM): %.1f MB; textures hold %.1f MB in %zu of %zu textures\n",
        PeakMemoryKiB() / 1024.0, textureBytes / 1048576.0, decoded, mAssetManager->mTextures.size());
    out << line;
    mCore->mLog << "FrameProbe::Report()\n" << out.str() << std::flush;
    // Opening the file this way replaces an earlier report at the same path.
    std::ofstream(mOptions.reportPath) << out.str();
}

} // namespace KV
