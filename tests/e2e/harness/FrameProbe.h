#pragma once

#include "Interfaces/TScreen.h"

#include <SFML/System/Clock.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace KV
{

class GameMain;

// The frame-time run's instrument, registered as the last screen so that it is drawn once per
// frame after everything else: the time between two of its draws is the cost of one whole
// frame (events, updates, every screen's drawing, the post-effect passes and the present).
// While it runs on the gameplay screen it also plays the level like an impatient player, so
// that the well stays busy and groups keep exploding.
//
// The same screen takes still pictures: with still captures asked for, every particle system
// runs on a clock made of counted fixed updates and seeded generators, and the frame drawn
// right after the chosen update counts is saved. The picture then depends only on the seed
// and the counts, not on how fast the machine happened to be.
class FrameProbe : public TScreen
{
public:
    struct Options
    {
        double warmup = 3.0;
        double run = 20.0;
        std::string reportPath;          // empty: no frame-time report
        std::vector<std::string> hidden; // screens kept inactive, to see what each one costs
        bool autopilot = true;           // play the gameplay screen
        bool repeatFade = false;         // keep the screen-wide fade running
        std::string scene = "game";
        std::vector<int32_t> stillUpdates; // fixed-update counts to capture
        std::string stillPrefix;           // pictures go to PREFIX + count + ".png"
    };

    explicit FrameProbe(const Options& options);

    void LoadContent() override {}
    void UnloadContent() override {}
    void HandleInput() override {}
    void HandleEvent(const sf::Event& event) override { (void)event; }
    void Update() override;
    void Draw(sf::RenderWindow& window) override;

    // Puts every registered particle system and the backgrounds' generators on the counted
    // clock with fixed seeds. Called once the screens of the scene are loaded.
    void FreezeTime();

private:
    void Autopilot(GameMain& game);
    void Report();
    void Capture(sf::RenderWindow& window);

    struct Frame
    {
        double ms;
        bool split;  // the colour-split pass ran in this frame
        bool darken; // the win darkening ran in this frame
        bool blast;  // the blast shake moved the backdrop in this frame (drawn without its cache)
        int particles;
        int blocks;
    };

    Options mOptions;
    sf::Clock mSinceStart;
    sf::Clock mSinceLastDraw;
    bool mStarted = false;
    bool mDone = false;
    int32_t mUpdates = 0;
    int32_t mNextMove = 0;
    size_t mNextStill = 0;
    bool mCaptureNow = false;
    double mCpuAtStart = 0.0;
    double mWallAtStart = 0.0;
    std::vector<Frame> mFrames;
};

} // namespace KV
