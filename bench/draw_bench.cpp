// What one sprite costs a software renderer: drawn as SFML draws it, through the game's
// shortcuts for whole sprites (nearest filtering where it sits on whole texels, the plain texture
// shader where it is opaque white), and through those with the picture and the target stored for
// the renderer's fast path for rectangles (LinearPath), the picture also premultiplied. The
// picture is the size of the overlay panel, translucent all over like it, on a window-sized
// render texture. Also what a window-sized
// unblended copy (a backdrop cache put on screen) costs with SFML's blending left on, with
// blending switched off, and on the fast path; and the colour-split flash over a window-sized
// frame, through its shader and as the three plain copies a software renderer draws instead.
// Needs a display: run it under xvfb-run with Mesa's
// software renderer, as the frame-time run does. Every iteration waits for the renderer to
// finish, so the time is the drawing's, not the handing over.
#include "Effects/BandedScreenPass.h"
#include "Effects/LinearPath.h"
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"
#include "Effects/SparseSprite.h"

#include <SFML/Graphics.hpp>
#include <benchmark/benchmark.h>

#include <array>

using namespace KV;

namespace
{

using FinishFn = void (*)();

struct Scene
{
    sf::RenderTexture target;
    sf::Texture picture;
    FinishFn finish = nullptr;

    // `fast`: the picture and the target stored for the fast path (LinearPath);
    // `premultiplied`: the picture's colours multiplied by its alpha.
    bool Make(bool fast = false, bool premultiplied = false)
    {
        LinearPath::Enable(fast);
        if (!target.create(1280, 800))
            return false;
        LinearPath::Prepare(target);
        sf::Image image;
        image.create(680, 400);
        for (unsigned int y = 0; y < 400; ++y)
            for (unsigned int x = 0; x < 680; ++x)
                image.setPixel(x, y,
                               sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y),
                                         static_cast<sf::Uint8>(x + y),
                                         static_cast<sf::Uint8>(60 + (x ^ y) % 160)));
        if (premultiplied)
            image = SparseSprite::Premultiplied(image);
        if (!LinearPath::Load(picture, image))
            return false;
        picture.setSmooth(true);
        target.setActive(true);
        finish = reinterpret_cast<FinishFn>(sf::Context::getFunction("glFinish"));
        return finish != nullptr;
    }
};

// range(0): 0 as SFML draws it, 1 through the shortcuts, 2 the same with the picture and the
// target stored for the fast path, 3 that with the picture stored premultiplied (as the HUD,
// the arcade's front layer and the vignette are) and blended so, 4 that with the picture read
// from a render texture (as a cache of a layer is: its rows are stored bottom-up); range(1): 1
// placed on whole pixels (as the panel at rest), 0 between them (as the panel while it opens).
// Ways 3 and 4 are only measured on whole pixels, the only place the renderer's own
// premultiplied loop takes them.
void BM_PanelSizedSprite(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make(state.range(0) >= 2, state.range(0) >= 3))
    {
        state.SkipWithError("no render texture (no display?)");
        return;
    }
    sf::RenderTexture cache;
    if (state.range(0) == 4)
    {
        if (!cache.create(680, 400))
        {
            state.SkipWithError("no render texture (no display?)");
            return;
        }
        LinearPath::Prepare(cache);
        cache.clear(sf::Color::Transparent);
        LinearPath::DrawSprite(cache, sf::Sprite(scene.picture), sf::RenderStates(sf::BlendNone));
        cache.display();
        scene.target.setActive(true);
    }
    const bool shortcuts = state.range(0) != 0;
    if (shortcuts && !PlainTexture::Enable())
    {
        state.SkipWithError("no plain texture shader");
        return;
    }
    sf::Sprite sprite(state.range(0) == 4 ? cache.getTexture() : scene.picture);
    sprite.setPosition(state.range(1) != 0 ? sf::Vector2f(300.f, 250.f) : sf::Vector2f(300.5f, 250.25f));
    scene.target.clear(sf::Color(20, 40, 60));
    scene.finish();
    for (auto _ : state)
    {
        if (state.range(0) >= 3)
            SparseSprite::DrawWhole(scene.target, sprite,
                                    sf::RenderStates(SparseSprite::ForPremultiplied(sf::BlendAlpha)));
        else if (shortcuts)
            SparseSprite::DrawWhole(scene.target, sprite);
        else
            scene.target.draw(sprite);
        scene.finish();
    }
    PlainTexture::Disable();
    LinearPath::Enable(false);
    state.SetItemsProcessed(state.iterations() * 680 * 400);
}

// range(0): 0 as SFML draws it (blending on, with the factors one and zero), 1 through OpaqueDraw
// (blending switched off), 2 that with both textures stored for the fast path and the copy drawn
// as its rectangle, as the caches' copies are. Through the plain texture shader every way.
void BM_WindowSizedUnblendedCopy(benchmark::State& state)
{
    Scene scene;
    sf::RenderTexture source;
    const bool fast = state.range(0) == 2;
    if (!scene.Make(fast) || !source.create(1280, 800))
    {
        state.SkipWithError("no render texture (no display?)");
        return;
    }
    if (!PlainTexture::Enable())
    {
        state.SkipWithError("no plain texture shader");
        return;
    }
    LinearPath::Prepare(source);
    source.clear(sf::Color(90, 60, 30));
    source.draw(sf::Sprite(scene.picture));
    source.display();
    const sf::Sprite copy(source.getTexture());
    sf::RenderStates states(sf::BlendNone);
    PlainTexture::Apply(states, &source.getTexture(), sf::Color::White);
    OpaqueDraw::SetEnabled(state.range(0) != 0);
    scene.target.setActive(true);
    scene.finish();
    for (auto _ : state)
    {
        // As in a frame: the window is cleared, then the backdrop's picture replaces it.
        scene.target.clear();
        if (fast)
            LinearPath::DrawSprite(scene.target, copy, states);
        else
            OpaqueDraw::Draw(scene.target, copy, states);
        scene.target.setActive(true);
        scene.finish();
    }
    OpaqueDraw::SetEnabled(true);
    PlainTexture::Disable();
    LinearPath::Enable(false);
    state.SetItemsProcessed(state.iterations() * 1280 * 800);
}

// range(0): 0 through the colour-split shader, 1 as three plain copies, with the textures stored
// for the fast path either way; range(1): rows per band (800: the whole frame in one).
void BM_ColourSplitPass(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make(true) || !PlainTexture::Enable())
    {
        state.SkipWithError("no render texture or shaders (no display?)");
        return;
    }
    sf::Shader split;
    if (!split.loadFromFile(TILVAN_SOURCE_DIR "/assets/shaders/colorSplit.fx", sf::Shader::Fragment))
    {
        state.SkipWithError("colorSplit.fx does not compile");
        return;
    }
    // Near the flash's peak: offsets of a tenth, amount 1.9.
    const sf::Vector2f offsets[3] = {{0.08f, -0.05f}, {-0.1f, 0.03f}, {0.02f, 0.09f}};
    const float amount = 1.9f;
    split.setUniform("texture", sf::Shader::CurrentTexture);
    split.setUniform("offsetAmount", amount);
    split.setUniform("or1", sf::Glsl::Vec2(offsets[0]));
    split.setUniform("or2", sf::Glsl::Vec2(offsets[1]));
    split.setUniform("or3", sf::Glsl::Vec2(offsets[2]));
    std::array<sf::Vector2f, 3> shifts;
    for (size_t k = 0; k < shifts.size(); ++k)
        shifts[k] = sf::Vector2f(offsets[k].x * amount * 0.1f * 1280.f, offsets[k].y * amount * 0.1f * 800.f);
    const unsigned int reach = static_cast<unsigned int>(0.1f * amount * 0.1f * 800.f) + 2;
    BandedScreenPass pass(static_cast<unsigned int>(state.range(1)));
    sf::Sprite panel(scene.picture);
    for (auto _ : state)
    {
        // As in a frame: something drawn, then the pass over it.
        scene.target.clear(sf::Color(20, 40, 60));
        SparseSprite::DrawWhole(scene.target, panel);
        if (state.range(0) == 0)
            pass.Apply(scene.target, split, reach);
        else
            pass.ApplyChannelShifts(scene.target, shifts, reach);
        scene.target.setActive(true);
        scene.finish();
    }
    PlainTexture::Disable();
    LinearPath::Enable(false);
    state.SetItemsProcessed(state.iterations() * 1280 * 800);
}

} // namespace

BENCHMARK(BM_ColourSplitPass)
    ->ArgNames({"way", "rows"})
    ->Args({0, 96})
    ->Args({1, 96})
    ->Args({0, 800})
    ->Args({1, 800})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK(BM_WindowSizedUnblendedCopy)
    ->ArgNames({"way"})
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK(BM_PanelSizedSprite)
    ->ArgNames({"way", "aligned"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
