// How every gap-filling placement routine starts its think: the card it
// needs in hand, the scratch field it judges, and no drop request left over
// from the last think.
#pragma once

struct CpuController;

// What a routine must hold before it judges the field.
enum class PlacementHand {
  Anything,      // it judges whatever is falling, or nothing
  FallingCard,   // the controlled falling card; Down until it has one
  SpawnCursor,   // the spawn cursor; Up until it has it
};

// False when the routine does nothing more this poll: not a think frame, or
// the hand it needs is not held yet. Without its falling card in hand a stale
// drop request stays, and Decide with it; every other think withdraws the
// request, and the routine asks again if it still wants one. The scratch
// field holds the settled stack, and for the cursor routines every falling
// card dropped in as well.
bool begin_placement_think(CpuController& cpu, PlacementHand hand);
