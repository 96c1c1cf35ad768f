/*
 * Checks the mapping between key names and scan codes both ways. A fixed table of default-layout
 * keys must map each way. Name lookups ignore case and accept aliases. Unknown names give -1 and
 * unnamed codes give an empty name. Every code from 1 to 255 that has a name must map back to
 * itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

TEST(KeyNameTest, DefaultLayoutKeysHaveTheirScanCodes) {
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"Left", 203},     {"Right", 205},  {"Up", 200},       {"Down", 208},  {"X", 45},
      {"Z", 44},         {"LShift", 42},  {"Space", 57},     {"RShift", 54}, {"Backslash", 43},
      {"Slash", 53},     {"Escape", 1},   {"Return", 28},    {"F1", 59},     {"F12", 88},
      {"LCtrl", 29},     {"RCtrl", 157},  {"LAlt", 56},      {"RAlt", 184},  {"KPEnter", 156},
      {"A", 30},         {"0", 11},       {"1", 2},          {"Home", 199},  {"End", 207},
      {"PageUp", 201},   {"PageDown", 209}, {"Insert", 210}, {"Delete", 211}, {"Tab", 15},
  };
  // Both directions are checked, so each listed name must be the one returned for its code; an
  // alias such as Enter for 28 would fail here.
  for (const Case& c : cases) {
    EXPECT_EQ(KeyNameToScanCode(c.name), c.code) << c.name;
    EXPECT_EQ(ScanCodeToKeyName(c.code), c.name) << c.code;
  }
}

TEST(KeyNameTest, NamesIgnoreCaseAndAcceptAliases) {
  EXPECT_EQ(KeyNameToScanCode("lshift"), 42);
  EXPECT_EQ(KeyNameToScanCode("SPACE"), 57);
  EXPECT_EQ(KeyNameToScanCode("Enter"), 28);
  EXPECT_EQ(KeyNameToScanCode("Esc"), 1);
}

TEST(KeyNameTest, UnknownNamesAndCodes) {
  EXPECT_EQ(KeyNameToScanCode("NoSuchKey"), -1);
  EXPECT_EQ(KeyNameToScanCode(""), -1);
  EXPECT_EQ(ScanCodeToKeyName(0), "");
  EXPECT_EQ(ScanCodeToKeyName(255), "");
}

TEST(KeyNameTest, EveryNamedCodeRoundTrips) {
  int named = 0;
  for (int code = 1; code < 256; ++code) {
    const std::string name = ScanCodeToKeyName(code);
    if (name.empty()) continue;
    ++named;
    EXPECT_EQ(KeyNameToScanCode(name), code) << name;
  }
  // The loop passes trivially on an empty table, so this floor of 120 named codes catches a table
  // that has lost most of its entries.
  EXPECT_GE(named, 120);
}

}  // namespace
