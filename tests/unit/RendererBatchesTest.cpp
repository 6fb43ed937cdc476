// A picture deleted while one of the software renderer's idle batches still holds it stays in
// memory until that batch's slot is handed out again; RecycleRendererBatches must make every
// slot in use let go. Needs a display and Mesa's software renderer (the tests run under Xvfb).
#include "Effects/RendererBatches.h"
#include "Effects/GlCalls.h"
#include "Platform/Platform.h"

#include <SFML/Graphics.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

using namespace KV;

namespace
{

long ResidentKib()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

// Draws `sprite` into `into` as a batch that lands in a slot past the first: behind a slow
// batch and a few empty ones, all still being drawn when it is handed over. False when the
// renderer finished the slow batch too soon every time.
bool DrawInALaterSlot(sf::RenderTexture& into, const sf::Sprite& sprite)
{
    const GlCalls& gl = GlCalls::Get();
    sf::RenderTexture tiny;
    if (!tiny.create(1, 1))
        return false;
    return WhileRendererBusy(
        [&]()
        {
            for (int i = 0; i < 6; ++i)
            {
                tiny.clear(sf::Color(static_cast<sf::Uint8>(i), 0, 0));
                gl.flush();
            }
            into.draw(sprite);
            gl.flush();
        });
}

} // namespace

TEST(RendererBatches, APictureHeldByAnIdleBatchIsLetGo)
{
    // As the game allocates: a large picture gets its own mapping and goes back when freed.
    Platform::KeepLargeAllocationsApart();
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(16, 16));
    target.setActive(true);
    const GlCalls& gl = GlCalls::Get();
    if (!gl.fenceSync || !gl.clientWaitSync || !gl.deleteSync || !gl.finish)
        GTEST_SKIP() << "no fences in this context";

    [[maybe_unused]] const long before = ResidentKib();
    constexpr unsigned int kSide = 2048; // 16 MB
    auto picture = std::make_unique<sf::Texture>();
    {
        sf::Image image;
        image.create(kSide, kSide, sf::Color(200, 100, 50));
        ASSERT_TRUE(picture->loadFromImage(image));
    }
    sf::Sprite sprite(*picture);
    sprite.setScale(16.f / kSide, 16.f / kSide);
    ASSERT_TRUE(DrawInALaterSlot(target, sprite)) << "the renderer never held a batch back";
    // Frames drawn afterwards take the first slots again and leave the later one idle.
    for (int i = 0; i < 8; ++i)
    {
        target.clear(sf::Color::Black);
        target.display();
        gl.finish();
    }
    picture.reset();
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in its quarantine, so the resident size cannot tell
    // here; the run still goes through the renderer, for the sanitizers to check.
    EXPECT_TRUE(RecycleRendererBatches());
#else
    const long held = ResidentKib() - before;
    // The fixture shows the fault: the deleted picture is still in memory.
    ASSERT_GT(held, 12 * 1024) << "the renderer let the picture go by itself";

    EXPECT_TRUE(RecycleRendererBatches());
    const long after = ResidentKib() - before;
    EXPECT_LT(after, held - 12 * 1024) << "held " << held << " KiB, after " << after << " KiB";
#endif
}
