// kvorn-headless: the real program on the headless backend, driven by a
// script of keys per frame, with traces, state dumps and screenshots.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/edition.h"

struct HeldInput {
  int64_t from = 0;  // first frame, inclusive
  int64_t to = 0;    // last frame, inclusive
  int scan_code = -1;  // keyboard key, or -1
  int pad = 0;         // 1 or 2 for a pad bit
  uint32_t pad_bits = 0;
};

struct CpuSideOptions {
  int placement_slot = -1;  // -1: the side reads its pad
  int charge_slot = 0;
  int think_interval = 5;
  bool weighted = false;
  int weights[4] = {};
};

struct RunnerOptions {
  const Edition* edition = &kFullEdition;
  std::string workdir;
  int64_t frame_limit = -1;  // -1: until the game quits
  std::vector<HeldInput> inputs;
  std::map<int64_t, std::string> screenshots;  // frame -> PNG path
  std::vector<int64_t> dumps;                  // frames whose state is printed as JSON
  bool trace = false;
  // --frame-times: after every frame, what it cost the main thread (see the usage text).
  bool frame_times = false;
  bool show_help = false;
  // --versus C0,C1: once loading is done, a versus match between these
  // characters starts in place of the logo (-1: not asked for).
  int versus[2] = {-1, -1};
  // --cpu P:PLACEMENT,CHARGE[,THINK[,W0,W1,W2,W3]]: side P of that match is
  // played by the CPU, set up as the attract demo sets up its sides, then
  // given the spell weights when they are named.
  CpuSideOptions cpu[2];
  // --window: a real window on the real clock (for measuring); the script's
  // keys and pad bits come on top of the keyboard's and the pads'.
  bool window = false;
  bool full_screen = false;  // --full-screen: the window mode the config would give, overridden
};

// Parses one line of an input script: "<from>[-<to>] <name> [<name>...]" where
// a name is a key ("Z", "Left", "Space", ...) or a pad bit ("pad1:up",
// "pad2:button3"). Blank lines and lines starting with '#' give no entries.
bool parse_input_line(const std::string& line, std::vector<HeldInput>& out, std::string& error);
bool parse_runner_args(int argc, const char* const* argv, RunnerOptions& options, std::string& error);
const char* runner_usage();
// Runs the program; returns its exit code.
int run_headless(const RunnerOptions& options, std::ostream& out);
