#include "book/bitbases.h"
int bitbases_loaded;
void load_bitbases() {}
int probe_bitbases(int*) { return 0; }
int unload_bitbases() { return 1; }
