// Standard input as the search polls it: the platform's test for a waiting line.
#pragma once

// Nonzero when input waits on standard input; neither reads nor blocks.
int input_available();
