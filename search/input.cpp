#include "search/input.h"
int input_available() { return 0; }
