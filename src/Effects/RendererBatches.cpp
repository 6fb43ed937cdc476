#include "Effects/RendererBatches.h"

#include "Effects/GlCalls.h"

#include <SFML/Graphics.hpp>

namespace KV
{

namespace
{
// Past every slot a frame's handful of flushes can have used, and far below the renderer's 64.
constexpr int kTinyBatches = 20;
} // namespace

bool WhileRendererBusy(const std::function<void()>& run)
{
    const GlCalls& gl = GlCalls::Get();
    if (!gl.flush || !gl.finish)
        return false;
    // The slow batch: blended rectangles over a small picture, through the renderer's general
    // path (a fan is not a rectangle to its fast one). Each attempt draws four times as many.
    constexpr unsigned int kSlowSize = 256;
    sf::RenderTexture slow;
    if (!slow.create(kSlowSize, kSlowSize))
        return false;
    sf::RectangleShape cover(sf::Vector2f(static_cast<float>(kSlowSize), static_cast<float>(kSlowSize)));
    cover.setFillColor(sf::Color(255, 255, 255, 8));
    const bool fenced = gl.fenceSync && gl.clientWaitSync && gl.deleteSync;
    bool held = false;
    for (int attempt = 0, draws = 16; attempt < 4 && !held; ++attempt, draws *= 4)
    {
        slow.clear(sf::Color::Transparent);
        for (int i = 0; i < draws; ++i)
            slow.draw(cover);
        GlCalls::Sync sync = fenced ? gl.fenceSync(GlCalls::kSyncGpuCommandsComplete, 0) : nullptr;
        gl.flush();
        run();
        // Still busy with the slow batch: every batch of the run took a slot of its own.
        held = sync && gl.clientWaitSync(sync, 0, 0) == GlCalls::kTimeoutExpired;
        if (sync)
            gl.deleteSync(sync);
        gl.finish();
        if (!fenced)
            break; // nothing tells; one run as it went
    }
    return held;
}

bool RecycleRendererBatches()
{
    const GlCalls::FlushFn flush = GlCalls::Get().flush;
    sf::RenderTexture tiny;
    if (!flush || !tiny.create(1, 1))
        return false;
    return WhileRendererBusy(
        [&]()
        {
            for (int i = 0; i < kTinyBatches; ++i)
            {
                tiny.clear(sf::Color(static_cast<sf::Uint8>(i), 0, 0));
                flush();
            }
        });
}

} // namespace KV
