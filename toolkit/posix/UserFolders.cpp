#include "UserFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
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

bool ReplaceFileContents(const fs::path& path, const std::string& contents, std::string& reason)
{
    fs::path temporary = path;
    temporary += ".new";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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

std::FILE* OpenForAppend(const fs::path& path) { return std::fopen(path.c_str(), "ae"); }
