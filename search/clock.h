// Millisecond clock from an arbitrary origin; only differences are used.
#pragma once

int read_clock();
