// The fifteen replay slots and the run slot, and their files.
#pragma once

#include <cstdint>

struct ReplayStore {
  int32_t selected;
};

void construct_replay_store(ReplayStore& store);
void destroy_replay_store(ReplayStore& store);
