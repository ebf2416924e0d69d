#include "search/timecontrol.h"
#include "board/position.h"
int search_mode;
int max_depth;
int time_budget;
int time_soft;
int time_extend;
int time_hard;
int start_time;
long long nodes;
int poll_interval;
int stop_flag;
int time_checks_enabled;
int computer_side = EMPTY;
void check_time(int) {}
void reset_computer_side() { computer_side = EMPTY; }
