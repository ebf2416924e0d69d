// Standard input as the search sees it: a test for a waiting line and a line reader.
#pragma once

// Every line the engine reads (commands, settings) is read in pieces of at most LINE_SIZE - 1
// characters.
constexpr int LINE_SIZE = 256;

// Nonzero when input waits on standard input; neither reads nor blocks.
int input_available();

// Reads one line piece of at most size - 1 characters into buf (NUL-terminated).
// 1 on success, 0 when the read fails (end of input).
int read_input_line(char* buf, int size);
