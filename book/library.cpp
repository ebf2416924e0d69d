/*
 * Wraps the Windows and POSIX calls for shared libraries and for the program's own path behind the
 * same four functions. Both platforms report success as 1 or a non-null pointer, and the path is
 * cut to its folder by one shared helper.
 */
#include "book/library.h"

#include <cstring>

namespace {

// Cuts a program's path after its last separator; 0 when there is none.
int keep_directory(char* path, int length) {
    // If the separator is the last character, the write lands on the existing terminator, still
    // inside the buffer.
    for (int i = length - 1; i >= 0; --i) {
        if (path[i] == '/' || path[i] == '\\') {
            path[i + 1] = '\0';
            return 1;
        }
    }
    return 0;
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

int program_directory(char* out, int size) {
    if (size < 2) return 0;
    const DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(size));
    // A truncated path makes the call return the full buffer size, so that value counts as
    // failure.
    if (n == 0 || n >= static_cast<DWORD>(size)) return 0;
    return keep_directory(out, static_cast<int>(n));
}

void* library_open(const char* file_name) {
    return reinterpret_cast<void*>(LoadLibraryA(file_name));
}

void* library_function(void* library, const char* name) {
    // Lets load_bitbases look up its functions without first testing whether the open succeeded.
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

int library_close(void* library) {
    if (library == nullptr) return 0;
    return FreeLibrary(static_cast<HMODULE>(library)) ? 1 : 0;
}

#else
#include <dlfcn.h>
#include <unistd.h>

int program_directory(char* out, int size) {
    if (size < 2) return 0;
    const ssize_t n = readlink("/proc/self/exe", out, static_cast<std::size_t>(size - 1));
    // readlink adds no terminator and cuts silently. A result that fills all size - 1 bytes may be
    // cut, so it is refused.
    if (n <= 0 || n >= size - 1) return 0;
    out[n] = '\0';
    return keep_directory(out, static_cast<int>(n));
}

void* library_open(const char* file_name) {
    // Lazy binding: the library's own imports are resolved when first called.
    return dlopen(file_name, RTLD_LAZY);
}

void* library_function(void* library, const char* name) {
    if (library == nullptr) return nullptr;
    return dlsym(library, name);
}

int library_close(void* library) {
    if (library == nullptr) return 0;
    return dlclose(library) == 0 ? 1 : 0;
}
#endif
