#include "VoicesHome.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

// Windows keeps the voices home in the user's Documents, the folder a user
// looks in for files of their own.
constexpr const wchar_t* kVoicesHomeName = L"Tallomir";
// The installer puts the demo templates beside the program.
constexpr const wchar_t* kDemoBesideProgram = L"demo";

// A path as the user reads it, in UTF-8 like every text of the program.
std::string Shown(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::error_code CopyFile(const fs::path& from, const fs::path& to)
{
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::none, error);
    return error;
}

// A new folder of our own beside the home, to seed before it takes the home's name.
bool MakeSeedingFolder(const fs::path& home, fs::path& seeding, std::string& reason)
{
    std::error_code error;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        seeding = home.parent_path() /
                  (".tallomir-new-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt));
        if (fs::create_directory(seeding, error))
            return true;
        if (error)
            break;
    }
    reason = error ? error.message() : "no free name for a new folder";
    return false;
}

#else

// Where the demo lies from the program file, as the install rules place them.
constexpr const char* kDemoFromProgram = TALLOMIR_DEMO_FROM_BINDIR;

std::string Shown(const fs::path& path) { return path.string(); }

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

// A new folder of our own beside the home, to seed before it takes the home's name.
bool MakeSeedingFolder(const fs::path& home, fs::path& seeding, std::string& reason)
{
    std::string pattern = (home.parent_path() / ".tallomir-new-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        reason = std::strerror(errno);
        return false;
    }
    seeding = pattern;
    return true;
}

#endif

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
    return "Tallomir could not create its voices folder\n" + Shown(home) + "\n" + reason +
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
#ifdef _WIN32
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (length == 0)
            return {};
        if (length < program.size()) {
            program.resize(length);
            break;
        }
        program.resize(program.size() * 2);
    }
    return fs::path(program).parent_path() / kDemoBesideProgram;
#else
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (program.parent_path() / kDemoFromProgram).lexically_normal();
#endif
}

bool PrepareVoicesHome(const fs::path& home, const fs::path& demo, std::string& problem)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(home, error);
    if (fs::exists(status)) {
        // Whatever the user keeps there is theirs: use it, change nothing.
        if (fs::is_directory(fs::status(home, error)))
            return true;
        problem = "Tallomir keeps its voices in\n" + Shown(home) +
                  "\nbut that is not a folder. Move it away, then start Tallomir again.";
        return false;
    }
    if (!fs::is_directory(demo, error)) {
        problem = "The demo voices are missing from\n" + Shown(demo) + "\nReinstall Tallomir.";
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
    fs::path seeding;
    std::string reason;
    if (!MakeSeedingFolder(home, seeding, reason)) {
        problem = CannotCreate(home, reason);
        return false;
    }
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
#ifdef _WIN32
    PWSTR documents = nullptr;
    const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_CREATE, nullptr, &documents));
    const fs::path home = found ? fs::path(documents) / kVoicesHomeName : fs::path();
    CoTaskMemFree(documents);
    if (home.empty()) {
        problem = "Tallomir cannot find its voices folder: Windows names no Documents folder.";
        return false;
    }
#else
    const fs::path home = VoicesHomePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (home.empty()) {
        problem = "Tallomir cannot find its voices folder: neither XDG_DATA_HOME nor HOME is set.";
        return false;
    }
#endif
    if (!PrepareVoicesHome(home, InstalledDemoFolder(), problem))
        return false;
    std::error_code error;
    fs::current_path(home, error);
    if (error) {
        problem = "Tallomir cannot open its voices folder\n" + Shown(home) + "\n" + error.message();
        return false;
    }
    return true;
}
