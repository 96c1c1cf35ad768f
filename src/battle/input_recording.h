// Input recording as run-length runs, and replay playback from the runs.
//
// Run k holds the bits run_bits[k] for run_lengths[k] polls. Run 0 is a dummy
// (bits 0xFF, length 0); the polls of a match are runs 1..run_last.
#pragma once

#include <cstdint>

struct Player;

constexpr uint8_t kDummyRunBits = 0xFF;

// Starts a new recording: only the dummy run, recording on.
void start_input_recording(Player& player);
// Appends this poll's input_bits. Once the arrays are full, a poll that would
// need a new run gets input_bits 0 (stored when the last run holds 0), and so
// does every poll after the first one that could not be stored; a playback
// that reaches the end of full arrays gives 0 as well.
void record_input_bits(Player& player);
// Rewinds to the start of the stored runs and switches playback on (what the
// match reset and the match intro do for a replayed match).
void start_input_playback(Player& player);
