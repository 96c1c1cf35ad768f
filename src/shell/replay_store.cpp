#include "shell/replay_store.h"

void construct_replay_store(ReplayStore& store) { store = ReplayStore{}; }
void destroy_replay_store(ReplayStore&) {}
