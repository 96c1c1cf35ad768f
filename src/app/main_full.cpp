/*
 * Starts the program in the full edition on the SDL backend, requiring a display.
 */
#include "platform/platform.h"
#include "shell/program.h"

int main() {
  SelectBackend(Backend::Sdl);
  RequireDisplay(true);
  return run_program(kFullEdition);
}
