// The platform part of opening a file: the opened file itself is asked what it is.
#include "book/files.h"

#include <sys/stat.h>

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::FILE* refused(int* status, int why) {
    *status = why;
    return nullptr;
}

}  // namespace

std::FILE* open_regular_file(const char* name, const char* mode, int* status, std::uint64_t* size) {
#ifdef _WIN32
    // No pipe waits in the open here; a folder does not open, a device (NUL, CON) does.
    std::FILE* file = std::fopen(name, mode);
    if (file == nullptr) {
        const int error = errno;
        struct _stat64 named;
        if (_stat64(name, &named) == 0 && (named.st_mode & _S_IFMT) != _S_IFREG) return refused(status, FILE_NOT_REGULAR);
        return refused(status, error == ENOENT ? FILE_MISSING : FILE_UNREADABLE);
    }
    struct _stat64 opened;
    if (_fstat64(_fileno(file), &opened) != 0 || (opened.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        return refused(status, FILE_NOT_REGULAR);
    }
#else
    // Without O_NONBLOCK the open of a pipe would wait for a writer; what the descriptor is
    // is asked of the descriptor, so that nothing can take the name's place in between.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refused(status, errno == ENOENT ? FILE_MISSING : FILE_UNREADABLE);
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        return refused(status, FILE_NOT_REGULAR);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, mode);
    if (file == nullptr) {
        close(fd);
        return refused(status, FILE_UNREADABLE);
    }
#endif
    if (size != nullptr) *size = static_cast<std::uint64_t>(opened.st_size);
    *status = FILE_OPENED;
    return file;
}

int check_regular_file(const char* name) {
    int status;
    std::FILE* file = open_regular_file(name, "rb", &status);
    if (file != nullptr) std::fclose(file);
    return status;
}

int seek_file(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}
