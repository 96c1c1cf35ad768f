#include "shell/score_table.h"

void load_score_file(ScoreTable&) {}
void save_score_file(const ScoreTable&) {}
