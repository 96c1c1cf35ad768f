// A battle header that reaches up into the shell: the layer check must refuse it.
#pragma once

#include "battle/card.h"
#include "shell/game_state.h"
