#pragma once

#include <functional>

namespace KV
{

// Mesa's software renderer keeps each batch of drawing it has been handed, with a reference to
// every picture the batch read or drew into and the memory its commands took, until it hands
// that batch's slot out again. A new batch takes the first idle slot; a new slot is made only
// while every slot is busy, and slots are never given back. So the slots near the start are
// used over and over, and one made in a busy moment (a slow frame: two renderer threads on a
// loaded machine) can sit idle for the rest of the run holding what it last drew: a deleted
// picture of a screen left long ago stays in memory (25-30 MB at the way into a stage).
//
// Hands the renderer one slow batch and, while it is still being drawn, a run of 20 empty
// ones: each must take the next slot, and taking a slot lets go of what it held. A fence
// tells whether the slow batch outlasted the run; if it did not (a fast renderer), the run is
// tried again behind a slower one. Waits for all of it before returning, so the frames after it
// start again from the first slot. A frame takes a handful of slots at most (its flushes), so
// the run reaches past every slot a frame can have used. It is kept short: every slot it
// reaches stays allocated for good (a deeper run of 40 left the stages peaking 2-6 MB higher),
// and at the renderer's limit of 64 slots it would wait for the first slot and use it alone,
// never letting go of the others.
//
// Returns true once a run was handed over behind a batch still being drawn; false without a
// software renderer's entry points (nothing is done) or when no attempt held.
bool RecycleRendererBatches();

// The holding part of it: hands the renderer a slow batch, then calls `run` (which hands over
// batches of its own) while a fence says the slow one is still being drawn, so every batch of
// the run takes a slot of its own; tries again behind a slower batch (four times the draws, at
// most four attempts) when the fence had already signalled; then waits for all of it. True
// once a run was held; false without the entry points (nothing is done), or without fences
// (`run` is called once, unchecked) or when no attempt held.
bool WhileRendererBusy(const std::function<void()>& run);

} // namespace KV
