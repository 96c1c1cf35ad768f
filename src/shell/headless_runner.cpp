/*
 * Runs the game under scripted control for tests and measurements. parse_runner_args turns the
 * command line, and any --input script, into RunnerOptions. run_headless then enters the working
 * folder, picks the headless or real-window backend and runs the program with RunnerHooks. Before
 * each frame the hooks press the keys and pad bits scripted for that frame number. After each
 * frame they print traces, timings, screenshots and state dumps, start a requested versus match
 * once, and ask the window to close at the frame limit so the exit writes the files.
 */
#include "shell/headless_runner.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "battle/player.h"
#include "cpu/cpu_controller.h"
#include "cpu/cpu_opponent_tables.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "shell/match_scenes.h"
#include "shell/program.h"
#include "shell/state_dump.h"

namespace {

// Direction names map to the low four pad bits; buttons are numbered from bit 4 up, in
// parse_pad_name.
struct PadBitName {
  const char* name;
  uint32_t bits;
};
constexpr PadBitName kPadBitNames[] = {{"down", 1u}, {"left", 2u}, {"right", 4u}, {"up", 8u}};

// "10-20" gives from 10 and to 20, and "30" gives 30 for both. "20-10" fails on to < from. "-3"
// and "5-" fail because stoll throws on the empty side.
bool parse_frames(const std::string& text, int64_t& from, int64_t& to) {
  const auto dash = text.find('-');
  try {
    size_t used = 0;
    from = std::stoll(text.substr(0, dash), &used);
    // Every character up to the dash, or to the end, must be part of the number, so "10x-20" is
    // rejected.
    if (used != (dash == std::string::npos ? text.size() : dash)) return false;
    to = from;
    if (dash != std::string::npos) {
      const std::string rest = text.substr(dash + 1);
      to = std::stoll(rest, &used);
      if (used != rest.size()) return false;
    }
  } catch (...) {
    return false;
  }
  return from >= 0 && to >= from;
}

// "pad1:up" sets pad 1 with bit 8, and "pad2:button3" sets pad 2 with bit 1 << 6 = 64. The size
// check makes indexes 3 and 4 valid and leaves at least one character after the colon.
bool parse_pad_name(const std::string& name, HeldInput& in) {
  if (name.size() < 6 || name.compare(0, 3, "pad") != 0 || (name[3] != '1' && name[3] != '2') || name[4] != ':')
    return false;
  in.pad = name[3] - '0';
  const std::string what = name.substr(5);
  for (const auto& p : kPadBitNames)
    if (what == p.name) {
      in.pad_bits = p.bits;
      return true;
    }
  if (what.compare(0, 6, "button") == 0) {
    try {
      size_t used = 0;
      const int n = std::stoi(what.substr(6), &used);
      // No trailing text is allowed, and 1..28 keeps the shift inside 32 bits: button28 gives 1 <<
      // 31.
      if (used + 6 == what.size() && n >= 1 && n <= 28) {
        in.pad_bits = 1u << (4 + n - 1);
        return true;
      }
    } catch (...) {
    }
  }
  return false;
}

// parse_cpu_side never stores a negative placement slot, so a negative one marks a side that --cpu
// did not name; that side keeps its own input source.
void make_cpu_side(Player& player, const CpuSideOptions& side) {
  if (side.placement_slot < 0) return;
  player.input_source = kSourceCpu;
  configure_demo_cpu(*player.cpu, side.charge_slot, side.placement_slot, side.think_interval);
  // The weights are copied after configure_demo_cpu, so they are the last values written.
  if (side.weighted) std::copy(std::begin(side.weights), std::end(side.weights), player.cpu->weight);
}

// "P:PLACEMENT,CHARGE[,THINK[,W0,W1,W2,W3]]".
bool parse_cpu_side(const std::string& text, RunnerOptions& o) {
  // The side must be one character, 0 or 1, before the colon. For example, "1:3,7" sets side 1 to
  // placement 3 and charge 7 with the default think interval.
  const auto colon = text.find(':');
  if (colon != 1 || (text[0] != '0' && text[0] != '1')) return false;
  std::vector<int> values;
  std::istringstream list(text.substr(colon + 1));
  std::string item;
  while (std::getline(list, item, ',')) {
    try {
      size_t used = 0;
      values.push_back(std::stoi(item, &used));
      if (used != item.size()) return false;
    } catch (...) {
      return false;
    }
  }
  // Four weights come all together or not at all, so 4 to 6 values are rejected.
  if (values.size() != 2 && values.size() != 3 && values.size() != 7) return false;
  CpuSideOptions side;
  side.placement_slot = values[0];
  side.charge_slot = values[1];
  if (values.size() >= 3) side.think_interval = values[2];
  side.weighted = values.size() == 7;
  if (side.weighted) std::copy(values.begin() + 3, values.end(), side.weights);
  // The side is stored only once every range passes, so a bad --cpu leaves the options as they
  // were.
  if (side.placement_slot < 0 || side.placement_slot >= kPlacementSlotCount || side.charge_slot < 0 ||
      side.charge_slot >= kChargeSlotCount || side.think_interval < 1)
    return false;
  o.cpu[text[0] - '0'] = side;
  return true;
}

// Holds references to the options and the output stream, so both must outlive the run.
class RunnerHooks : public FrameHooks {
 public:
  RunnerHooks(const RunnerOptions& options, std::ostream& out) : options_(options), out_(out) {}

  void on_game_created(GameState& game) override {
    // Only --window lets the command line set the mode. --full-screen then overrides the windowed
    // flag the game already holds, and without --window that flag is left as it is.
    if (options_.window) game.windowed = !options_.full_screen;
    started_ = std::chrono::steady_clock::now();
  }

  void begin_frame(GameState&, int64_t n) override {
    const auto now = std::chrono::steady_clock::now();
    // Frame 0 has no previous frame, so its period stays zero.
    if (n > 0) last_period_ = now - frame_began_;
    frame_began_ = now;
    frame_cpu_began_ = thread_cpu_ms();
    // Keys are released every frame, so a range ends by itself: "10-20 Z" holds Z on frames 10
    // through 20 and not on 21.
    headless::ClearKeys();
    // Indexed by pad number 1 or 2, so entry 0 goes unused. Both pads are set every frame, which
    // releases bits that no range holds.
    uint32_t pads[3] = {0, 0, 0};
    for (const HeldInput& in : options_.inputs) {
      if (n < in.from || n > in.to) continue;
      if (in.scan_code >= 0) headless::SetKey(in.scan_code, true);
      // Several scripted bits on the same pad in one frame are OR-ed together.
      if (in.pad == 1 || in.pad == 2) pads[in.pad] |= in.pad_bits;
    }
    headless::SetPadBits(1, pads[1]);
    headless::SetPadBits(2, pads[2]);
  }

  // Marks the end of the scene handler, which print_frame_time measures as handler_ms.
  void after_scene(GameState&, int64_t) override { scene_done_ = std::chrono::steady_clock::now(); }

  void end_frame(GameState& game, int64_t n) override {
    if (options_.frame_times) print_frame_time(game, n);
    // Starts once, at the end of the first frame that ends in the Logo scene, and only then are
    // the CPU sides given.
    if (options_.versus[0] >= 0 && !versus_started_ && game.in_scene(Scene::Logo)) {
      versus_started_ = true;
      start_versus_match_for_test(game, options_.versus[0], options_.versus[1]);
      for (int32_t k = 0; k < 2; ++k) make_cpu_side(game.players[k], options_.cpu[k]);
    }
    // shown_ counts only frames actually drawn, so with frame skipping it falls behind frames_.
    if (game.draw_frame) ++shown_;
    if (options_.trace) out_ << "frame " << n << " scene " << game.scene << " scene_frame " << game.frame << "\n";
    if (const auto shot = options_.screenshots.find(n); shot != options_.screenshots.end())
      if (!headless::SaveScreenshot(shot->second)) out_ << "screenshot failed: " << shot->second << "\n";
    if (std::find(options_.dumps.begin(), options_.dumps.end(), n) != options_.dumps.end())
      out_ << "{\"at_frame\":" << n << ",\"state\":" << dump_game_state_json(game) << "}\n";
    // The runner closes the window like a player would, so the files get written.
    if (options_.frame_limit >= 0 && n + 1 >= options_.frame_limit) headless::RequestClose();
    headless::ClearLog();
    // Kept for report, which runs after the program has returned.
    frames_ = n + 1;
    frame_skip_ = game.frame_skip;
  }

  // Frames shown per second over the run, and whether frame skipping came on.
  void report() const {
    // Only a real window runs on the real clock, so only there is a rate per second printed.
    if (!options_.window) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // Guards the division when no time has passed.
    out_ << "frames " << frames_ << " shown " << shown_ << " seconds " << seconds << " shown_per_second "
         << (seconds > 0 ? static_cast<double>(shown_) / seconds : 0.0) << " frame_skipping "
         << (frame_skip_ ? "on" : "off") << "\n";
  }

 private:
  // The calling thread's processor time in milliseconds, from the POSIX per-thread clock.
  static double thread_cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
  }

  // The period is the whole previous frame, sleep included, so a frame that
  // ran late shows in the line after it.
  void print_frame_time(const GameState& game, int64_t n) {
    const auto ms = [](std::chrono::steady_clock::duration d) {
      return std::chrono::duration<double, std::milli>(d).count();
    };
    // handler_ms runs from begin_frame to after_scene, while cpu_ms runs from begin_frame to this
    // point at the end of the frame.
    out_ << "frame_time " << n << " scene " << game.scene << " handler_ms " << ms(scene_done_ - frame_began_)
         << " cpu_ms " << thread_cpu_ms() - frame_cpu_began_ << " previous_period_ms " << ms(last_period_)
         << " frame_rate " << process_frame_rate().frame_rate << " skip " << (game.frame_skip ? 1 : 0) << "\n";
  }

  const RunnerOptions& options_;
  std::ostream& out_;
  bool versus_started_ = false;
  std::chrono::steady_clock::time_point started_;
  int64_t frames_ = 0;
  int64_t shown_ = 0;
  bool frame_skip_ = false;
  std::chrono::steady_clock::time_point frame_began_;
  std::chrono::steady_clock::time_point scene_done_;
  std::chrono::steady_clock::duration last_period_{};
  double frame_cpu_began_ = 0.0;
};

}  // namespace

// Blank lines and lines starting with '#' add nothing and succeed. Each name becomes its own
// HeldInput over the same range: "40-41 pad1:button3 Z" adds two entries.
bool parse_input_line(const std::string& line, std::vector<HeldInput>& out, std::string& error) {
  std::istringstream words(line);
  std::string frames;
  // The stream read gave a non-empty word, so frames[0] exists.
  if (!(words >> frames) || frames[0] == '#') return true;
  HeldInput base;
  if (!parse_frames(frames, base.from, base.to)) {
    error = "bad frame range '" + frames + "'";
    return false;
  }
  std::string name;
  bool any = false;
  while (words >> name) {
    HeldInput in = base;
    // Pad names are tried first; anything else must be a key name.
    if (!parse_pad_name(name, in)) {
      in.scan_code = KeyNameToScanCode(name);
      if (in.scan_code < 0) {
        error = "unknown key or pad bit '" + name + "'";
        return false;
      }
    }
    out.push_back(in);
    any = true;
  }
  if (!any) {
    error = "no key named after '" + frames + "'";
    return false;
  }
  return true;
}

const char* runner_usage() {
  return "usage: kvorn-headless [options]\n"
         "Runs the game without a display on a virtual 17 ms clock.\n"
         "  --edition full|base     which edition to run (default full)\n"
         "  --workdir DIR           working folder with Data/, Data2/, Data3/ and the game's files\n"
         "  --frames N              close the window after N frames (files are written as on a close)\n"
         "  --input FILE            input script: lines '<from>[-<to>] <name>...' holding keys or pad\n"
         "                          bits over a frame range, e.g. '10-20 Z', '30 Space', '40-41 pad1:button3'\n"
         "  --hold '<from>[-<to>] <name>...'   one script line given on the command line\n"
         "  --screenshot N:FILE     save the frame shown after frame N as PNG\n"
         "  --dump N                print the game state as one JSON line after frame N\n"
         "  --trace                 print 'frame N scene S scene_frame F' after every frame\n"
         "  --frame-times           print after every frame 'frame_time N scene S handler_ms H cpu_ms C\n"
         "                          previous_period_ms P frame_rate R skip K': the scene's wall time, the\n"
         "                          main thread's processor time for the whole frame, the previous\n"
         "                          frame's length with its sleep, the loop's last measured rate\n"
         "  --versus C0,C1          after loading, start a versus match of characters C0 and C1\n"
         "  --cpu P:PL,CH[,T[,W0,W1,W2,W3]]   side P (0 or 1) of that match is played by the CPU\n"
         "                          with placement slot PL, charge slot CH, think interval T\n"
         "                          (default 5) and, when given, spell weights W0..W3\n"
         "  --window                run in a real window on the real clock instead (the script's keys\n"
         "                          and pads add to the real ones); prints frames shown per second\n"
         "  --full-screen           with --window: full screen whatever config.dat says\n"
         "  --help                  this text\n"
         "Frames count from 0 over the whole run. Key names: A..Z, 0..9, F1..F12, Left, Right, Up,\n"
         "Down, Space, Return, Escape, LShift, RShift, LCtrl, RCtrl, Tab, Backslash, Slash, ...\n"
         "The exit code is the game's own.\n";
}

// Options are read left to right. Repeated --hold, --input and --dump add up, while other options
// take their last value. --versus checks against the edition chosen so far, so --edition must come
// before it for the check to use that edition.
bool parse_runner_args(int argc, const char* const* argv, RunnerOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Consumes the next argument, moving i past it.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    // Accepts only a whole non-negative number; stoll's throw on empty or out-of-range text
    // becomes the same error.
    auto number = [&](const std::string& text, int64_t& n) {
      try {
        size_t used = 0;
        n = std::stoll(text, &used);
        if (used == text.size() && n >= 0) return true;
      } catch (...) {
      }
      error = "bad number '" + text + "' for " + arg;
      return false;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.show_help = true;
    } else if (arg == "--trace") {
      o.trace = true;
    } else if (arg == "--frame-times") {
      o.frame_times = true;
    } else if (arg == "--edition") {
      if (!value(v)) return false;
      if (v == "full") o.edition = &kFullEdition;
      else if (v == "base") o.edition = &kBaseEdition;
      else {
        error = "edition must be full or base";
        return false;
      }
    } else if (arg == "--workdir") {
      if (!value(o.workdir)) return false;
    } else if (arg == "--frames") {
      if (!value(v) || !number(v, o.frame_limit)) return false;
    } else if (arg == "--hold") {
      if (!value(v) || !parse_input_line(v, o.inputs, error)) return false;
    } else if (arg == "--input") {
      if (!value(v)) return false;
      std::ifstream file(v);
      if (!file) {
        error = "cannot read " + v;
        return false;
      }
      std::string line;
      int line_no = 0;
      // Errors are prefixed with the file and its line number counted from 1, for example
      // "moves.txt:3: bad frame range 'x'".
      while (std::getline(file, line)) {
        ++line_no;
        if (!parse_input_line(line, o.inputs, error)) {
          error = v + ":" + std::to_string(line_no) + ": " + error;
          return false;
        }
      }
    } else if (arg == "--screenshot") {
      if (!value(v)) return false;
      const auto colon = v.find(':');
      int64_t n = 0;
      if (colon == std::string::npos || !number(v.substr(0, colon), n)) {
        error = "--screenshot wants N:FILE";
        return false;
      }
      // The text is split at the first colon, so FILE may hold colons. A repeated N replaces the
      // earlier file.
      o.screenshots[n] = v.substr(colon + 1);
    } else if (arg == "--versus") {
      if (!value(v)) return false;
      const auto comma = v.find(',');
      int64_t c0 = 0;
      int64_t c1 = 0;
      // number() already rules out negatives, so only the upper bound is left to check.
      if (comma == std::string::npos || !number(v.substr(0, comma), c0) || !number(v.substr(comma + 1), c1) ||
          c0 >= o.edition->character_count || c1 >= o.edition->character_count) {
        error = "--versus wants two character numbers C0,C1 of the edition";
        return false;
      }
      o.versus[0] = static_cast<int>(c0);
      o.versus[1] = static_cast<int>(c1);
    } else if (arg == "--window") {
      o.window = true;
    } else if (arg == "--full-screen") {
      o.full_screen = true;
    } else if (arg == "--cpu") {
      if (!value(v)) return false;
      if (!parse_cpu_side(v, o)) {
        error = "--cpu wants P:PLACEMENT,CHARGE[,THINK[,W0,W1,W2,W3]] with P 0 or 1, placement 0..31, charge "
                "0..13 and a think interval of 1 or more";
        return false;
      }
    } else if (arg == "--dump") {
      int64_t n = 0;
      if (!value(v) || !number(v, n)) return false;
      o.dumps.push_back(n);
    } else {
      error = "unknown option '" + arg + "'";
      return false;
    }
  }
  return true;
}

// Returns 2 when the folder cannot be entered, before any game starts; otherwise it returns the
// program's own exit code.
int run_headless(const RunnerOptions& options, std::ostream& out) {
  if (!options.workdir.empty()) {
    // The directory change is process-wide, so the game's relative paths such as config.dat and
    // Data/ resolve inside workdir.
    if (chdir(options.workdir.c_str()) != 0) {
      out << "cannot enter " << options.workdir << ": " << std::strerror(errno) << "\n";
      return 2;
    }
  }
  SelectBackend(options.window ? Backend::Sdl : Backend::Headless);
  RunnerHooks hooks(options, out);
  const int result = run_program(*options.edition, &hooks);
  // Prints the rate line only after run_program has returned and the files are written.
  hooks.report();
  return result;
}
