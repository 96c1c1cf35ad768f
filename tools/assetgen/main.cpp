// kvorn-assetgen <out-folder> [--contact-sheets] | --version
// Draws and synthesises the stand-in pictures, sounds and music of both
// editions into <out-folder>/Data, Data2 and Data3.
#include <cstdio>
#include <cstring>
#include <string>

#include "assetgen/generate.h"

int main(int argc, char** argv) {
  std::string out;
  assetgen::GenerateOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", assetgen::kAssetsVersion);
      return 0;
    }
    if (std::strcmp(argv[i], "--contact-sheets") == 0) {
      options.contact_sheets = true;
    } else if (out.empty() && argv[i][0] != '-') {
      out = argv[i];
    } else {
      out.clear();
      break;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: kvorn-assetgen <out-folder> [--contact-sheets] | --version\n");
    return 2;
  }
  return assetgen::generate_assets(out, options) ? 0 : 1;
}
