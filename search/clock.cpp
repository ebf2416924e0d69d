#include "search/clock.h"
int read_clock() { return 0; }
