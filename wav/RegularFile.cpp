#include "RegularFile.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FileHandle OpenRegularFile(const std::filesystem::path& path, FileAccess access, std::string& reason)
{
#ifdef _WIN32
    // Nothing in a folder's name space blocks an open here; the type is
    // checked all the same, so that a device name is refused.
    FileHandle file(_wfopen(path.c_str(), access == FileAccess::Read ? L"rb" : L"ab"));
    if (!file) {
        reason = std::strerror(errno);
        return {};
    }
    struct _stat64 status {};
    if (_fstat64(_fileno(file.get()), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
        reason = kNotRegularFile;
        return {};
    }
    return file;
#else
    // Without O_NONBLOCK an open of a FIFO waits for its other end, forever.
    const int flags = (access == FileAccess::Read ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT) | O_NONBLOCK | O_CLOEXEC;
    const int fd = open(path.c_str(), flags, 0666);
    struct stat status {};
    if (fd < 0) {
        const int error = errno;
        // A FIFO without a reader, a socket or a folder refuse the open itself.
        reason = stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) ? kNotRegularFile : std::strerror(error);
        errno = error;
        return {};
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        reason = kNotRegularFile;
        errno = EINVAL;
        return {};
    }
    // Regular files never block; the flag is cleared only to hand stdio a
    // plain descriptor.
    const int fdFlags = fcntl(fd, F_GETFL);
    FileHandle file;
    if (fdFlags >= 0 && fcntl(fd, F_SETFL, fdFlags & ~O_NONBLOCK) == 0)
        file.reset(fdopen(fd, access == FileAccess::Read ? "rb" : "ab"));
    if (!file) {
        reason = std::strerror(errno);
        close(fd);
        return {};
    }
    return file;
#endif
}
