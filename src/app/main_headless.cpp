/*
 * Parses the command line and runs the headless runner with output to standard output. A bad
 * argument prints the error and usage and exits with 2; a help request prints usage and exits with
 * 0.
 */
#include <iostream>

#include "shell/headless_runner.h"

int main(int argc, char** argv) {
  RunnerOptions options;
  std::string error;
  if (!parse_runner_args(argc, argv, options, error)) {
    std::cerr << "kvorn-headless: " << error << "\n" << runner_usage();
    return 2;
  }
  if (options.show_help) {
    std::cout << runner_usage();
    return 0;
  }
  return run_headless(options, std::cout);
}
