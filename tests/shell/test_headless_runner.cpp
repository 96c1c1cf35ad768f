/*
 * These tests check the headless runner in two ways. parse_input_line turns script lines into
 * HeldInput frame ranges, and parse_runner_args fills RunnerOptions or reports an error. The
 * binary at KVORN_HEADLESS_BIN is also run through output_of in a temporary work folder. The tests
 * check its exit status, the per-frame trace and frame-time lines, the JSON state dumps, the
 * screenshots, and versus matches played by CPU sides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/headless_runner.h"
#include "support/command_output.h"
#include "support/temp_dir.h"


namespace {

TEST(InputScriptTest, ParsesKeysPadBitsAndRanges) {
  std::vector<HeldInput> in;
  std::string error;
  // A line naming two keys adds one entry per key, both over frames 10 to 20; a comment or empty
  // line adds none.
  ASSERT_TRUE(parse_input_line("10-20 Z Left", in, error)) << error;
  ASSERT_TRUE(parse_input_line("  # a comment", in, error));
  ASSERT_TRUE(parse_input_line("", in, error));
  // Entries are appended to in, so there are four in all, and a single frame gives from and to
  // equal.
  ASSERT_TRUE(parse_input_line("30 pad2:button3 pad1:up", in, error)) << error;
  ASSERT_EQ(in.size(), 4u);
  EXPECT_EQ(in[0].from, 10);
  EXPECT_EQ(in[0].to, 20);
  EXPECT_EQ(in[0].scan_code, 44);  // Z
  EXPECT_EQ(in[1].scan_code, 203);  // Left
  EXPECT_EQ(in[2].from, 30);
  EXPECT_EQ(in[2].to, 30);
  EXPECT_EQ(in[2].pad, 2);
  EXPECT_EQ(in[2].pad_bits, 1u << 6);
  EXPECT_EQ(in[3].pad, 1);
  EXPECT_EQ(in[3].pad_bits, 8u);
}

// The ends of what a line may name: frame 0, a range of one frame, buttons 1
// and 28 (the highest bit of the pad word).
TEST(InputScriptTest, TakesTheEndsOfFramesAndButtons) {
  struct Case {
    const char* line;
    int64_t from, to;
    int pad;
    uint32_t bits;
  };
  // Button n maps to bit n + 3: button 1 is 1 << 4, button 3 is 1 << 6, and button 28 is 1 << 31,
  // while down is bit 0.
  const Case cases[] = {
      {"0 pad1:button28", 0, 0, 1, 1u << 31},
      {"7-7 pad2:button1", 7, 7, 2, 1u << 4},
      {"0-3 pad2:down", 0, 3, 2, 1u},
  };
  for (const Case& c : cases) {
    std::vector<HeldInput> in;
    std::string error;
    ASSERT_TRUE(parse_input_line(c.line, in, error)) << c.line << ": " << error;
    ASSERT_EQ(in.size(), 1u) << c.line;
    EXPECT_EQ(in[0].from, c.from) << c.line;
    EXPECT_EQ(in[0].to, c.to) << c.line;
    EXPECT_EQ(in[0].pad, c.pad) << c.line;
    EXPECT_EQ(in[0].pad_bits, c.bits) << c.line;
  }
}

TEST(InputScriptTest, RejectsBadLines) {
  // The rejected lines are reversed ranges, frames that are negative or not numbers, a frame with
  // no input, an unknown key, pads outside 1 to 2 and buttons outside 1 to 28.
  for (const char* line : {"10-5 Z", "x Z", "10", "10 NoSuchKey", "10 pad3:up", "10 pad1:button0", "-3 Z",
                           "10 pad1:button29", "8-7 Z", "10 pad0:up"}) {
    std::vector<HeldInput> in;
    std::string error;
    EXPECT_FALSE(parse_input_line(line, in, error)) << line;
    // Every refusal must also explain itself in error.
    EXPECT_FALSE(error.empty()) << line;
  }
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  // The search goes on from one past each hit, so overlapping hits are counted too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The files are written as on a close: only what the run changed, which in
// 30 frames of the loader is nothing.
TEST(HeadlessRunnerTest, RunOfNFramesEndsCleanlyAndWritesOnlyWhatItChanged) {
  TempWorkDir dir;
  for (const char* edition : {"full", "base"}) {
    // The file is removed before each edition, so one run can't see what the other left.
    std::filesystem::remove("config.dat");
    int status = 0;
    const std::string out = output_of(std::string(KVORN_HEADLESS_BIN) + " --edition " + edition + " --workdir " +
                                          dir.path().string() + " --frames 30 --trace",
                                      &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_FALSE(std::filesystem::exists("config.dat")) << edition;
    EXPECT_FALSE(std::filesystem::exists("Score.dat")) << edition;
    // One trace line per frame, frames 0..29.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 30) << out;
    EXPECT_NE(out.find("frame 0 scene "), std::string::npos);
    EXPECT_NE(out.find("frame 29 scene "), std::string::npos);
    EXPECT_EQ(out.find("frame 30 "), std::string::npos);
  }
}

// A held range covers both its ends, so a line naming one frame presses its
// key on that frame: Space on frame 120 skips the logo (shown from frame 93,
// once the loader is done) there and not before.
TEST(HeadlessRunnerTest, AKeyHeldOnOneFrameActsOnThatFrame) {
  TempWorkDir dir;
  int status = 0;
  const std::string out = output_of(std::string(KVORN_HEADLESS_BIN) + " --workdir " + dir.path().string() +
                                        " --frames 125 --trace --hold '120 Space'",
                                    &status);
  EXPECT_EQ(status, 0) << out;
  // Frames 93 and 119 are still in scene 0, and frame 120 is in scene 1, so the Space press acted
  // on its own frame.
  EXPECT_NE(out.find("frame 93 scene 0 "), std::string::npos) << out;
  EXPECT_NE(out.find("frame 119 scene 0 "), std::string::npos) << out;
  EXPECT_NE(out.find("frame 120 scene 1 "), std::string::npos) << out;
}

// The loop's own measurement shows in every line: 60 until the first
// interval closes, which with the virtual clock's 17 ms frames is at frame 58
// (59 frames, 1003 ms: 58 per second).
TEST(HeadlessRunnerTest, FrameTimesGiveOneLinePerFrameWithTheLoopsRate) {
  TempWorkDir dir;
  int status = 0;
  const std::string out = output_of(
      std::string(KVORN_HEADLESS_BIN) + " --workdir " + dir.path().string() + " --frames 60 --frame-times",
      &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(count_of(out, "frame_time "), 60) << out;
  EXPECT_NE(out.find("frame_time 0 scene 14 handler_ms "), std::string::npos) << out;
  // Frame 57's line ends with rate 60 right before frame 58's line, and frame 59's line shows 58
  // once the interval has closed.
  EXPECT_NE(out.find(" frame_rate 60 skip 0\nframe_time 58 "), std::string::npos) << out;
  EXPECT_NE(out.find("frame_time 58 scene 14 "), std::string::npos) << out;
  const size_t last = out.find("frame_time 59 ");
  ASSERT_NE(last, std::string::npos);
  EXPECT_NE(out.find(" frame_rate 58 skip 0\n", last), std::string::npos) << out;
}

TEST(HeadlessRunnerTest, DumpsStateAndSavesScreenshots) {
  TempWorkDir dir;
  int status = 0;
  const std::string shot = (dir.path() / "shot.png").string();
  const std::string out =
      output_of(std::string(KVORN_HEADLESS_BIN) + " --workdir " + dir.path().string() +
                    " --frames 5 --dump 2 --screenshot 3:" + shot,
                &status);
  EXPECT_EQ(status, 0) << out;
  // The dump for frame 2 is a JSON object holding at_frame, then the state, which begins with the
  // edition and scene.
  EXPECT_NE(out.find("{\"at_frame\":2,\"state\":{\"edition\":\"full\",\"scene\":14"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(HeadlessRunnerTest, DumpOfAMatchHoldsBothPlayersFieldsAndQueues) {
  TempWorkDir dir;
  int status = 0;
  const std::string out = output_of(std::string(KVORN_HEADLESS_BIN) + " --workdir " + dir.path().string() +
                                        " --versus 0,3 --frames 300 --dump 299",
                                    &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("{\"at_frame\":299,\"state\":{\"edition\":\"full\",\"scene\":4,"), std::string::npos) << out;
  EXPECT_NE(out.find("\"players\":[{\"side\":0,\"character\":0,"), std::string::npos);
  EXPECT_NE(out.find("},{\"side\":1,\"character\":3,"), std::string::npos);
  // Five columns of twelve cells, then the falling cards and twelve queue slots, for each side.
  EXPECT_EQ(count_of(out, "\"field\":[["), 2);
  EXPECT_EQ(count_of(out, "\"queue\":["), 2);
  // Every card written whole: the 520 of the deck, then each side's cells and queue slots.
  EXPECT_EQ(count_of(out, "\"spawn_column\":"), 520 + 2 * (5 * 12 + 12));
}

struct CpuOptionCase {
  const char* value;
  int side, placement, charge, think;
  bool weighted;
};

TEST(RunnerOptionsTest, CpuSidesTakeSlotsAThinkIntervalAndWeights) {
  const CpuOptionCase cases[] = {
      {"0:6,8", 0, 6, 8, 5, false},
      {"1:11,13,3", 1, 11, 13, 3, false},
      {"1:31,0,2,10,5,0,1000", 1, 31, 0, 2, true},
  };
  for (const CpuOptionCase& c : cases) {
    RunnerOptions o;
    std::string error;
    const char* argv[] = {"kvorn-headless", "--cpu", c.value};
    ASSERT_TRUE(parse_runner_args(3, argv, o, error)) << c.value << ": " << error;
    const CpuSideOptions& side = o.cpu[c.side];
    EXPECT_EQ(side.placement_slot, c.placement) << c.value;
    EXPECT_EQ(side.charge_slot, c.charge) << c.value;
    EXPECT_EQ(side.think_interval, c.think) << c.value;
    EXPECT_EQ(side.weighted, c.weighted) << c.value;
    // The side not named keeps placement slot -1.
    EXPECT_EQ(o.cpu[1 - c.side].placement_slot, -1) << c.value;
  }
  RunnerOptions o;
  std::string error;
  const char* argv[] = {"kvorn-headless", "--cpu", "1:31,0,2,10,5,0,1000"};
  ASSERT_TRUE(parse_runner_args(3, argv, o, error));
  EXPECT_EQ(o.cpu[1].weights[0], 10);
  EXPECT_EQ(o.cpu[1].weights[3], 1000);
  // Refused values include side 2, slot 32 or -1, charge 14, too few fields, an incomplete weight
  // list and non-numbers, and each error must name --cpu.
  for (const char* bad : {"2:1,0", "0:32,0", "0:-1,0", "0:1,14", "0:1", "0:1,0,0", "0:1,0,5,1,2", "0:a,0",
                          "0:1,0,5x", "01,0"}) {
    RunnerOptions refused;
    const char* bad_argv[] = {"kvorn-headless", "--cpu", bad};
    EXPECT_FALSE(parse_runner_args(3, bad_argv, refused, error)) << bad;
    EXPECT_NE(error.find("--cpu"), std::string::npos) << bad;
  }
}

// Frame numbers start at 0, and --versus takes the last character of the
// edition but none past it, on either side.
TEST(RunnerOptionsTest, NumbersTakeTheirEndsAndNothingPast) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
  };
  // The full edition accepts characters up to 12 on --versus and the base edition up to 9;
  // --frames with no value is refused.
  const Case cases[] = {
      {{"--frames", "0"}, true},
      {{"--frames", "-1"}, false},
      {{"--dump", "0"}, true},
      {{"--screenshot", "0:a.png"}, true},
      {{"--versus", "12,12"}, true},
      {{"--versus", "13,4"}, false},
      {{"--edition", "base", "--versus", "9,9"}, true},
      {{"--edition", "base", "--versus", "10,0"}, false},
      {{"--edition", "base", "--versus", "0,10"}, false},
      {{"--frames"}, false},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"kvorn-headless"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // argc excludes the null, so "--frames" alone must fail without reading past the end of the
    // list.
    argv.push_back(nullptr);  // as a real argument list ends
    std::string what;
    for (const char* a : c.args) what += std::string(a) + " ";
    RunnerOptions o;
    std::string error;
    EXPECT_EQ(parse_runner_args(static_cast<int>(argv.size()) - 1, argv.data(), o, error), c.ok) << what << error;
    EXPECT_EQ(error.empty(), c.ok) << what;
  }
  RunnerOptions o;
  std::string error;
  const char* argv[] = {"kvorn-headless", "--frames", "0", "--dump", "0", "--versus", "12,0"};
  ASSERT_TRUE(parse_runner_args(7, argv, o, error)) << error;
  EXPECT_EQ(o.frame_limit, 0);
  ASSERT_EQ(o.dumps.size(), 1u);
  EXPECT_EQ(o.dumps[0], 0);
  EXPECT_EQ(o.versus[0], 12);
  EXPECT_EQ(o.versus[1], 0);
}

TEST(HeadlessRunnerTest, CpuSidesPlayTheVersusMatch) {
  TempWorkDir dir;
  int status = 0;
  const std::string out = output_of(std::string(KVORN_HEADLESS_BIN) + " --workdir " + dir.path().string() +
                                        " --versus 0,3 --cpu 0:6,8 --cpu 1:11,13,3,10,10,10,10 --frames 600 --dump 599",
                                    &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("{\"at_frame\":599,\"state\":{\"edition\":\"full\",\"scene\":4,"), std::string::npos) << out;
  // Both sides dump input source 4 when each has a --cpu option.
  EXPECT_EQ(count_of(out, "\"input_source\":4,"), 2);
}

TEST(HeadlessRunnerTest, BadOptionsExitWith2) {
  int status = 0;
  // Standard error is joined into the output, so the usage text can be found next to exit status
  // 2.
  const std::string out = output_of(std::string(KVORN_HEADLESS_BIN) + " --frames x 2>&1", &status);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(out.find("usage:"), std::string::npos);
}

}  // namespace
