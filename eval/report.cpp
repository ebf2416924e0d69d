#include "eval/report.h"
void print_eval_report() {}
