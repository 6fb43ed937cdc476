#pragma once

namespace KV
{

// What the screens that end or leave a level may ask of the level selection: which stage it
// shows selected the next time it opens. They get it when the screens are registered.
class TStageSelect
{
public:
    virtual ~TStageSelect() = default;

    // column: the mode (Arcade or Puzzle); row: the stage index. Kept in range when shown.
    virtual void SelectStage(int column, int row) = 0;
};

} // namespace KV
