#pragma once

#include "Interfaces/TScreen.h"

#include <SFML/System/Clock.hpp>

#include <cstdint>

namespace KV
{

class GameMain;

// The soak run's player: plays the running stage like a steady player for a given time with
// the game's normal frame pacing, takes "Retry" a moment after every result (the game-over
// screen comes and goes as it does for a player) and ends the game when the time is up.
// It keeps no record of its own, so the process's memory is the game's alone.
class SoakPlayer : public TScreen
{
public:
    explicit SoakPlayer(double seconds);

    void LoadContent() override {}
    void UnloadContent() override {}
    void HandleInput() override {}
    void HandleEvent(const sf::Event& event) override { (void)event; }
    void Update() override;
    void Draw(sf::RenderWindow& window) override { (void)window; }

private:
    void Play(GameMain& game);

    double mSeconds;
    sf::Clock mSinceStart;
    sf::Clock mSinceResult;
    bool mResultSeen = false;
    bool mDone = false;
    int32_t mUpdates = 0;
    int32_t mNextMove = 0;
    int32_t mRestarts = 0;
};

} // namespace KV
