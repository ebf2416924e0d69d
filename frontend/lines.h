// Reading the input a line at a time, as every protocol, the console and the ini do.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// The longest command line is LINE_SIZE - 1 characters; a longer one is refused whole.
constexpr int LINE_SIZE = 256;

// What read_input_line met.
constexpr int LINE_END_OF_INPUT = 0;  // the input ended before a line
constexpr int LINE_READ = 1;          // a line, in buf
constexpr int LINE_TOO_LONG = 2;      // a line longer than size - 1; buf holds its start

// Reads one whole line, however long, up to and without its line feed, and without the blanks,
// tabs and carriage returns around it (GUIs and terminals add them; a line written "\r ping 8"
// is the command ping). A line longer than size - 1 characters after that is read to its end
// and reported as too long, so that its rest never reads as a line of its own. The last line
// may lack its line feed.
int read_line_from(std::FILE* in, char* buf, int size);
int read_input_line(char* buf, int size);  // from standard input
// The same reader for a protocol whose lines may be long (UCI's position with a whole game):
// at most `most` characters are kept in out.
int read_line_from(std::FILE* in, std::string& out, std::size_t most);

// The words of a line: the runs of characters that are not white space (as std::isspace says),
// in order. Every protocol, the console and the ini take their words from it.
std::vector<std::string> split_words(const std::string& text);
// The first word of the text into out (LINE_SIZE bytes; a longer word is cut to LINE_SIZE - 1
// characters): 1 when there is one; 0, out untouched, when the text is blank.
int first_word(const char* text, char* out);

// The text without the blanks, tabs, carriage returns and line feeds around it, in place.
void trim_line(char* text);
