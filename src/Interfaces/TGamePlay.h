#pragma once

#include <SFML/System/Vector2.hpp>

#include <cstdint>

namespace KV
{

// What the overlays shown over the gameplay screen (game over, pause menu, tutorial) may ask of
// it. They get it at start-up and never touch the screen's or the well's members, so the
// gameplay screen is free to keep its state to itself.
class TGamePlay
{
public:
    virtual ~TGamePlay() = default;

    // 0 while the level runs, 1 lost, 2 won.
    virtual int32_t Result() const = 0;
    // Stops (or lets go on) the well's physics, its animations and the Arcade clock.
    virtual void SetPaused(bool paused) = 0;
    // Starts the current level again from its record, scores at 0.
    virtual void RestartLevel() = 0;
    // Moves on to the next level of the mode (back to the first after the last) and starts it.
    virtual void NextLevel() = 0;
    // Puzzle: takes the last drop back (the lost stage's "Undo last drop"); false when there
    // was none to take back or the well was not at rest.
    virtual bool UndoLastDrop() = 0;
    // Gives the input focus back to the gameplay screen once the overlay has gone.
    virtual void ReturnFocus() = 0;
    // A blow to the well felt as the blast shake (the game-over banner landing).
    virtual void Blast(float x, float y, float strength) = 0;
    // The blast shake's current displacement in pixels, for whatever should shake along.
    virtual sf::Vector2f BlastOffset() const = 0;
};

} // namespace KV
