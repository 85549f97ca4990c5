#include "Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Closes a file descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : fd(fd) {}
    ~Fd() { if (fd >= 0) close(fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

std::error_code LastError() { return {errno, std::generic_category()}; }

} // namespace

fs::path UserFilesFolder(std::string& missing)
{
    // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG rules say.
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    if (xdgDataHome && xdgDataHome[0] == '/')
        return xdgDataHome;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return fs::path(home) / ".local/share";
    // A relative HOME would put the voices inside whatever folder the program
    // started in: say which variable is wrong rather than that none is set.
    if (home && home[0])
        missing = "HOME is not an absolute path (\"" + std::string(home) + "\")";
    else if (xdgDataHome && xdgDataHome[0])
        missing = "XDG_DATA_HOME is not an absolute path (\"" + std::string(xdgDataHome) + "\") and HOME is not set";
    else
        missing = "neither XDG_DATA_HOME nor HOME is set";
    return {};
}

// std::filesystem::copy reports a full disk as an input/output error.
std::error_code CopyToNewFile(const fs::path& from, const fs::path& to)
{
    // Files are copied in pieces of this size.
    static constexpr size_t kChunk = 64 * 1024;
    const Fd in(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0)
        return LastError();
    const Fd out(open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.Get() < 0)
        return LastError();
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t got = read(in.Get(), buffer.data(), buffer.size());
        if (got < 0)
            return LastError();
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out.Get(), buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0)
                return LastError();
            done += put;
        }
    }
    return fsync(out.Get()) == 0 ? std::error_code() : LastError();
}

bool MakeNewFolder(const fs::path& prefix, fs::path& made, std::string& reason)
{
    std::string pattern = prefix.string() + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        reason = std::strerror(errno);
        return false;
    }
    made = pattern;
    return true;
}

std::optional<FileStamp> StampOfFile(const fs::path& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp{static_cast<uint64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}
