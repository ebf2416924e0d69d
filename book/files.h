// Opening the files the engine reads (the ini file, the books, the random tables, the bitbase
// library): only a regular file is opened. A pipe, a device or a folder under the name is refused
// without being read or waited on: the open of a pipe would wait for a writer, a device never ends.
#pragma once

#include <cstdint>
#include <cstdio>

enum FileOpenStatus { FILE_OPENED, FILE_MISSING, FILE_NOT_REGULAR, FILE_UNREADABLE };

// The open file ("r" or "rb") and its size in bytes, or nullptr with *status saying why.
std::FILE* open_regular_file(const char* name, const char* mode, int* status, std::uint64_t* size = nullptr);
// FILE_OPENED when the name is a regular file that opens for reading (it is closed again).
int check_regular_file(const char* name);
// Moves to a byte of the file, past 2 GB too (a long has 32 bits on Windows); 1 when done.
int seek_file(std::FILE* file, std::uint64_t offset);
