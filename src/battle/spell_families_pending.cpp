// Groups of spell kinds whose per-frame actions are not built yet: their
// effects only run out their timers (and run their expiry actions).
#include "battle/spell_families.h"

