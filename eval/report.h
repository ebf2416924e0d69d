// The console's evaluation report of the current position.
#pragma once

// Evaluates with lazy evaluation off and the root material of the position itself and prints
// "eval <score> <phase>" followed by one line per group of terms.
void print_eval_report();
