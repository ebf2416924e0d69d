// Millisecond clock from an arbitrary origin; only differences are used.
#pragma once

// Monotonic milliseconds, wrapping in 32 bits.
int read_clock();

// Milliseconds from the reading since to now, correct across the 32-bit wrap.
int clock_elapsed(int since);
