// The one place of the bitbase code that asks the platform what a file is.
#include "bitbases/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace bitbases {
namespace {

#ifdef _WIN32
using Status = struct _stat64;
bool regular(const Status& s) { return (s.st_mode & _S_IFMT) == _S_IFREG; }
bool folder(const Status& s) { return (s.st_mode & _S_IFMT) == _S_IFDIR; }
bool pipe(const Status&) { return false; }
#else
using Status = struct stat;
bool regular(const Status& s) { return S_ISREG(s.st_mode); }
bool folder(const Status& s) { return S_ISDIR(s.st_mode); }
bool pipe(const Status& s) { return S_ISFIFO(s.st_mode); }
#endif

std::string kind_of(const Status& s) {
    if (folder(s)) return "is not a regular file (a folder)";
    if (pipe(s)) return "is not a regular file (a pipe)";
    return "is not a regular file (a device)";
}

OpenedFile refused(std::string why, bool missing = false) {
    OpenedFile out;
    out.missing = missing;
    out.why = std::move(why);
    return out;
}

OpenedFile cannot_open(int error) {
    return refused(std::string("cannot be opened (") + std::strerror(error) + ")", error == ENOENT);
}

}  // namespace

OpenedFile open_regular_file(const std::string& path) {
    Status opened;
#ifdef _WIN32
    // No pipe waits in the open here; a folder does not open, a device (NUL, CON) does.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        const int error = errno;
        if (_stat64(path.c_str(), &opened) == 0 && !regular(opened)) return refused(kind_of(opened));
        return cannot_open(error);
    }
    const bool asked = _fstat64(_fileno(file), &opened) == 0;
    const int error = errno;
    if (!asked || !regular(opened)) {
        std::fclose(file);
        return asked ? refused(kind_of(opened)) : cannot_open(error);
    }
#else
    // Without O_NONBLOCK the open of a pipe would wait for a writer; what the descriptor is
    // is asked of the descriptor, so that nothing can take the name's place in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return cannot_open(errno);
    const bool asked = fstat(fd, &opened) == 0;
    const int error = errno;
    if (!asked || !regular(opened)) {
        ::close(fd);
        return asked ? refused(kind_of(opened)) : cannot_open(error);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        const int failed = errno;
        ::close(fd);
        return cannot_open(failed);
    }
#endif
    OpenedFile out;
    out.file = file;
    out.size = static_cast<long long>(opened.st_size);
    return out;
}

}  // namespace bitbases
