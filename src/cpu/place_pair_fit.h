// Placement routines that fill the lowest gaps of the settled stack, taking
// a row's last gap only when the card pairs with the row (slots 1..5 and 8).
// Each acts on think frames only.
#pragma once

struct CpuController;

// Phases kept in CpuController::mode.
enum StackPhase : int {
  kStackPhaseStack = 0,  // slot 2: build columns 0..3, keep column 4 free
  kStackPhasePairFit = 1,
};
enum RelaxedPhase : int {
  kRelaxedPhaseRelaxed = 0,  // slot 3: a row's last two gaps need the pair test
  kRelaxedPhasePairFit = 1,
};
enum CursorPhase : int {
  kCursorPhaseCursor = 0,  // slot 5: release the queue head over the lowest gap
  kCursorPhaseTakeControl = 1,
  kCursorPhasePairFit = 2,
};

void cpu_place_01_pair_fit(CpuController& cpu);
void cpu_place_02_stack_then_pair(CpuController& cpu);
void cpu_place_03_relaxed_then_pair(CpuController& cpu);
void cpu_place_04_pair_fit_cursor(CpuController& cpu);
void cpu_place_05_cursor_then_pair(CpuController& cpu);
void cpu_place_08_pair_move_only(CpuController& cpu);
