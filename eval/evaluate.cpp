#include "eval/evaluate.h"
int total_material;
int evaluate(int, int) { return 0; }
