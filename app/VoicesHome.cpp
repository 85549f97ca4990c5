#include "VoicesHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Where the demo lies from the program file, as the install rules place them.
constexpr const char* kDemoFromProgram = TALLOMIR_DEMO_FROM_BINDIR;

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

// std::filesystem::copy reports a full disk as an input/output error; this
// copy names the real cause.
std::error_code CopyFile(const fs::path& from, const fs::path& to)
{
    // Voice files are copied in pieces of this size.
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

// Copies the folders and files under `from` into the existing folder `to`.
std::error_code CopyTree(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::directory_iterator it(from, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::path target = to / it->path().filename();
        const bool folder = it->is_directory(error);
        if (!error && folder && fs::create_directory(target, error))
            error = CopyTree(it->path(), target);
        else if (!error && !folder)
            error = CopyFile(it->path(), target);
        if (error)
            return error;
    }
    return error;
}

std::string CannotCreate(const fs::path& home, const std::string& reason)
{
    return "Tallomir could not create its voices folder\n" + home.string() + "\n" + reason +
           "\nMake room or fix the folder's permissions, then start Tallomir again.";
}

} // namespace

fs::path VoicesHomePath(const char* xdgDataHome, const char* home)
{
    // A relative XDG_DATA_HOME is invalid and is ignored, as the XDG rules say.
    if (xdgDataHome && xdgDataHome[0] == '/')
        return fs::path(xdgDataHome) / "tallomir";
    if (home && home[0] == '/')
        return fs::path(home) / ".local/share/tallomir";
    return {};
}

fs::path InstalledDemoFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (program.parent_path() / kDemoFromProgram).lexically_normal();
}

bool PrepareVoicesHome(const fs::path& home, const fs::path& demo, std::string& problem)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(home, error);
    if (fs::exists(status)) {
        // Whatever the user keeps there is theirs: use it, change nothing.
        if (fs::is_directory(fs::status(home, error)))
            return true;
        problem = "Tallomir keeps its voices in\n" + home.string() +
                  "\nbut that is not a folder. Move it away, then start Tallomir again.";
        return false;
    }
    if (!fs::is_directory(demo, error)) {
        problem = "The demo voices are missing from\n" + demo.string() + "\nReinstall Tallomir.";
        return false;
    }
    fs::create_directories(home.parent_path(), error);
    if (error) {
        problem = CannotCreate(home, error.message());
        return false;
    }

    // Seed a folder of our own beside the home and rename it into place, so
    // that a failed copy never leaves a half-filled home that the next start
    // would take as the user's.
    std::string pattern = (home.parent_path() / ".tallomir-new-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        problem = CannotCreate(home, std::strerror(errno));
        return false;
    }
    const fs::path seeding(pattern);
    error = CopyTree(demo, seeding);
    if (!error)
        fs::rename(seeding, home, error);
    if (error) {
        std::error_code ignored;
        fs::remove_all(seeding, ignored);
        // Another start may have made the home in the meantime.
        if (fs::is_directory(home, ignored))
            return true;
        problem = CannotCreate(home, error.message());
        return false;
    }
    return true;
}

bool EnterVoicesHome(std::string& problem)
{
    const fs::path home = VoicesHomePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (home.empty()) {
        problem = "Tallomir cannot find its voices folder: neither XDG_DATA_HOME nor HOME is set.";
        return false;
    }
    if (!PrepareVoicesHome(home, InstalledDemoFolder(), problem))
        return false;
    if (chdir(home.c_str()) != 0) {
        problem = "Tallomir cannot open its voices folder\n" + home.string() + "\n" +
                  std::strerror(errno);
        return false;
    }
    return true;
}
