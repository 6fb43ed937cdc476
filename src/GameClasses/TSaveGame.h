#pragma once

namespace KV
{

// Where the rules send the player's progress when it changes (a tutorial seen, a level won).
// The game model of the running game implements it with the save file; the level tools and
// headless runs have none, so the rules themselves never write a file.
class TSaveGame
{
public:
    virtual ~TSaveGame() = default;

    // Writes the current progress; false when it could not be written.
    virtual bool SaveGame() = 0;
};

} // namespace KV
