// Opening a file to read: only a regular file is opened. A pipe, a device or a folder under a
// file's name is refused before it is read, and a pipe never holds the open up waiting for a
// writer. The platform's calls live in src/files.cpp alone.
#pragma once

#include <cstdio>
#include <string>

namespace bitbases {

struct OpenedFile {
    std::FILE* file = nullptr;  // open for reading in binary, when it is a regular file
    long long size = -1;        // its size in bytes, when opened
    bool missing = false;       // nothing under that name
    std::string why;            // else what is wrong: "is not a regular file (a pipe)", ...
};

OpenedFile open_regular_file(const std::string& path);

}  // namespace bitbases
