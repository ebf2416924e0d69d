#include "book/library.h"

#ifdef _WIN32
#include <windows.h>

void* library_open(const char* file_name) {
    return reinterpret_cast<void*>(LoadLibraryA(file_name));
}

void* library_function(void* library, const char* name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

int library_close(void* library) {
    if (library == nullptr) return 0;
    return FreeLibrary(static_cast<HMODULE>(library)) ? 1 : 0;
}

#else
#include <dlfcn.h>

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
