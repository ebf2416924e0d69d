/*
 * Exits through _Exit on stdout's error flag, skipping exit handlers and destructors.
 */
#include "frontend/output.h"

#include <cstdio>
#include <cstdlib>

void end_if_output_failed() {
    if (std::ferror(stdout)) std::_Exit(0);
}
