// What one sprite costs a software renderer, drawn as SFML draws it and drawn through the
// game's shortcuts for whole sprites (nearest filtering where it sits on whole texels, the plain
// texture shader where it is opaque white). The picture is the size of the overlay panel,
// translucent all over like it, on a window-sized render texture; and what a window-sized
// unblended copy (a backdrop cache put on screen) costs with SFML's blending left on and with
// blending switched off for it. Needs a display: run it under
// xvfb-run with Mesa's software renderer, as the frame-time run does. Every iteration waits for
// the renderer to finish, so the time is the drawing's, not the handing over.
#include "Effects/OpaqueDraw.h"
#include "Effects/PlainTexture.h"
#include "Effects/SparseSprite.h"

#include <SFML/Graphics.hpp>
#include <benchmark/benchmark.h>

using namespace KV;

namespace
{

using FinishFn = void (*)();

struct Scene
{
    sf::RenderTexture target;
    sf::Texture picture;
    FinishFn finish = nullptr;

    bool Make()
    {
        if (!target.create(1280, 800))
            return false;
        sf::Image image;
        image.create(680, 400);
        for (unsigned int y = 0; y < 400; ++y)
            for (unsigned int x = 0; x < 680; ++x)
                image.setPixel(x, y,
                               sf::Color(static_cast<sf::Uint8>(x), static_cast<sf::Uint8>(y),
                                         static_cast<sf::Uint8>(x + y),
                                         static_cast<sf::Uint8>(60 + (x ^ y) % 160)));
        if (!picture.loadFromImage(image))
            return false;
        picture.setSmooth(true);
        target.setActive(true);
        finish = reinterpret_cast<FinishFn>(sf::Context::getFunction("glFinish"));
        return finish != nullptr;
    }
};

// range(0): 1 drawn through the shortcuts, 0 as SFML draws it; range(1): 1 placed on whole
// pixels (as the panel at rest), 0 between them (as the panel while it opens).
void BM_PanelSizedSprite(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make())
    {
        state.SkipWithError("no render texture (no display?)");
        return;
    }
    const bool shortcuts = state.range(0) != 0;
    if (shortcuts && !PlainTexture::Enable())
    {
        state.SkipWithError("no plain texture shader");
        return;
    }
    sf::Sprite sprite(scene.picture);
    sprite.setPosition(state.range(1) != 0 ? sf::Vector2f(300.f, 250.f) : sf::Vector2f(300.5f, 250.25f));
    scene.target.clear(sf::Color(20, 40, 60));
    scene.finish();
    for (auto _ : state)
    {
        if (shortcuts)
            SparseSprite::DrawWhole(scene.target, sprite);
        else
            scene.target.draw(sprite);
        scene.finish();
    }
    PlainTexture::Disable();
    state.SetItemsProcessed(state.iterations() * 680 * 400);
}

// range(0): 1 through OpaqueDraw (blending switched off), 0 as SFML draws it (blending on, with
// the factors one and zero). Through the plain texture shader either way, as the caches' copies.
void BM_WindowSizedUnblendedCopy(benchmark::State& state)
{
    Scene scene;
    sf::RenderTexture source;
    if (!scene.Make() || !source.create(1280, 800))
    {
        state.SkipWithError("no render texture (no display?)");
        return;
    }
    if (!PlainTexture::Enable())
    {
        state.SkipWithError("no plain texture shader");
        return;
    }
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
        OpaqueDraw::Draw(scene.target, copy, states);
        scene.target.setActive(true);
        scene.finish();
    }
    OpaqueDraw::SetEnabled(true);
    PlainTexture::Disable();
    state.SetItemsProcessed(state.iterations() * 1280 * 800);
}

} // namespace

BENCHMARK(BM_WindowSizedUnblendedCopy)
    ->ArgNames({"blending_off"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

BENCHMARK(BM_PanelSizedSprite)
    ->ArgNames({"shortcuts", "aligned"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
