#include "search/think.h"
Move think() { return Move{0, 0, 0, 0}; }
