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
// While it runs it also plays the level like an impatient player, so that the well stays
// busy and groups keep exploding.
class FrameProbe : public TScreen
{
public:
    // `hidden`: screens kept inactive during the run, to see what each one costs.
    FrameProbe(double warmupSeconds, double runSeconds, const std::string& reportPath,
               const std::vector<std::string>& hidden);

    void LoadContent() override {}
    void UnloadContent() override {}
    void HandleInput() override {}
    void HandleEvent(const sf::Event& event) override { (void)event; }
    void Update() override;
    void Draw(sf::RenderWindow& window) override;

private:
    void Autopilot(GameMain& game);
    void Report();

    struct Frame
    {
        double ms;
        bool split;  // the colour-split pass ran in this frame
        bool darken; // the win darkening ran in this frame
        int particles;
        int blocks;
    };

    double mWarmup;
    double mRun;
    std::string mReportPath;
    std::vector<std::string> mHidden;
    sf::Clock mSinceStart;
    sf::Clock mSinceLastDraw;
    bool mStarted = false;
    bool mDone = false;
    int32_t mUpdates = 0;
    int32_t mNextMove = 0;
    std::vector<Frame> mFrames;
};

} // namespace KV
