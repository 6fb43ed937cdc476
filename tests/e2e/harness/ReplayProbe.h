#pragma once

#include "GameClasses/LevelSimulation.h"
#include "Interfaces/TScreen.h"

#include <fstream>
#include <string>
#include <vector>

namespace KV
{

class GameMain;

// Plays a recorded line on the gameplay screen exactly the way the headless LevelSimulation
// plays it, and writes the same trace: registered after the gameplay screen, its Update runs
// right after the screen's own in every fixed update, which is the moment between two rules
// steps at which the headless player acts (settle, wait, swap, drop). Quits the game when the
// line is played out.
class ReplayProbe : public TScreen
{
public:
    ReplayProbe(GameMain* game, std::vector<PlayerMove> line, const std::string& tracePath);

    void LoadContent() override {}
    void UnloadContent() override {}
    void HandleInput() override {}
    void HandleEvent(const sf::Event& event) override { (void)event; }
    void Update() override;
    void Draw(sf::RenderWindow& window) override { (void)window; }

private:
    enum class Phase
    {
        Settle,
        Wait,
        Swap,
        Done
    };

    void NextMove();
    void MoveAfterWait();
    void Drop();
    void Trace(const std::string& tag);
    void Finish();

    GameMain* mGame;
    std::vector<PlayerMove> mLine;
    std::ofstream mTrace;
    Phase mPhase = Phase::Settle;
    std::string mSettleTag = "start";
    size_t mMove = 0; // index of the move being played
    int mPhaseUpdates = 0;
    long mUpdates = 0;
};

} // namespace KV
