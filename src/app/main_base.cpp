/*
 * Starts the program in the base edition on the SDL backend.
 */
#include "platform/platform.h"
#include "shell/program.h"

int main() {
  SelectBackend(Backend::Sdl);
  return run_program(kBaseEdition);
}
