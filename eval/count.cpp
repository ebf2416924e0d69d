/*
 * Tests the processor for popcnt once, during static initialisation.
 */
#include "eval/count.h"

namespace {

bool detect_popcnt() {
#if BRENVIK_POPCNT_COPY
    // Fills the feature data __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt");
#else
    return false;
#endif
}

}  // namespace

const bool popcnt_copy_usable = detect_popcnt();
