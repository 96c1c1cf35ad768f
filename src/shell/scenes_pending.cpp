// Scenes whose behaviour is not built yet: they run and draw nothing, so the
// frame loop and the scene machine can be exercised end to end.
#include "shell/game_state.h"

