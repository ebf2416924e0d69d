// Loading a shared library by file name and looking up its functions: the one platform
// file of the book floor.
#pragma once

// Handle of the loaded library, or nullptr when it cannot be loaded.
void* library_open(const char* file_name);
// Address of the named function, or nullptr when the library has none.
void* library_function(void* library, const char* name);
// 1 when the platform reports that the library was released.
int library_close(void* library);

// The folder of the running program with a trailing separator, written to out; 0 when the
// platform cannot tell or it does not fit in size bytes.
int program_directory(char* out, int size);
