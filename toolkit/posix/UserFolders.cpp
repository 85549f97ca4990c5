#include "UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An XDG base folder: the variable when it holds an absolute path (a relative
// one is invalid and ignored, as the XDG rules say), else HOME's fallback.
fs::path XdgFolder(const char* variable, const char* fallback, std::string& missing)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return fs::path(value) / "tallomir";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / fallback / "tallomir";
    missing = std::string("neither ") + variable + " nor HOME is set";
    return {};
}

} // namespace

fs::path SettingsFolder(std::string& missing) { return XdgFolder("XDG_CONFIG_HOME", ".config", missing); }

fs::path LogFolder(std::string& missing) { return XdgFolder("XDG_STATE_HOME", ".local/state", missing); }

fs::path FileBehindLinks(const fs::path& path)
{
    // As many as the system follows itself before it gives up.
    constexpr int kMaxLinks = 40;
    fs::path file = path;
    std::error_code error;
    for (int i = 0; i < kMaxLinks && fs::is_symlink(file, error); ++i) {
        const fs::path target = fs::read_symlink(file, error);
        if (error)
            break;
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    return file;
}

bool ReplaceFileContents(const fs::path& path, const std::string& contents, std::string& reason)
{
    struct stat old {};
    const bool kept = stat(path.c_str(), &old) == 0;
    const mode_t mode = kept ? old.st_mode & 07777 : 0666;
    // A name of this save's own, made as mkstemp makes one; O_EXCL keeps it ours.
    std::random_device random;
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x%08x.new", random(), random());
        temporary = path;
        temporary += suffix;
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool ok = true;
    for (size_t done = 0; ok && done < contents.size();) {
        const ssize_t put = write(fd, contents.data() + done, contents.size() - done);
        ok = put >= 0;
        done += ok ? static_cast<size_t>(put) : 0;
    }
    // The umask applied to a new file, not to a kept file's mode.
    ok = ok && (!kept || fchmod(fd, mode) == 0);
    // A rename that reaches the disk before the data would leave an empty file.
    ok = ok && fsync(fd) == 0;
    if (!ok)
        reason = std::strerror(errno);
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    if (reason.empty())
        reason = std::strerror(errno);
    unlink(temporary.c_str());
    return false;
}

FileUpdateLock::FileUpdateLock(const fs::path& file)
{
    // The folder, not the file: the file is replaced by each save.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return;
    }
    constexpr int kStepMs = 5;
    for (int waited = 0;; waited += kStepMs) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (waited >= kWaitMs) {
            errno = EWOULDBLOCK;
            break;
        }
        usleep(kStepMs * 1000);
    }
    problem = errno == EWOULDBLOCK ? "another program kept it locked" : std::strerror(errno);
    close(fd);
    fd = -1;
}

FileUpdateLock::~FileUpdateLock()
{
    if (fd >= 0)
        close(fd);
}

namespace {

// Each writer's mark is one byte at this offset plus its process id.
constexpr off_t kWriterMarks = off_t{1} << 40;
constexpr off_t kWriterMarkSpan = off_t{1} << 32;

} // namespace

void MarkAsWriter(std::FILE* file)
{
    // Open file description locks: held by this open file, gone with it.
    struct flock mark {};
    mark.l_type = F_WRLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = kWriterMarks + getpid();
    mark.l_len = 1;
    fcntl(fileno(file), F_OFD_SETLK, &mark);
}

bool OthersWrite(std::FILE* file)
{
    struct flock query {};
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = kWriterMarks;
    query.l_len = kWriterMarkSpan;
    // This file's own mark never conflicts with itself.
    return fcntl(fileno(file), F_OFD_GETLK, &query) == 0 && query.l_type != F_UNLCK;
}
