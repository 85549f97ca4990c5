#include "VoicesHome.h"

#include "Files.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// The home's name in the user's files folder, as each system's users name
// folders; and where the demo lies from the program file, as the install
// rules place it. Both set by the build for its target.
constexpr const char* kVoicesHomeName = TALLOMIR_VOICES_HOME_NAME;
constexpr const char* kDemoFromProgram = TALLOMIR_DEMO_FROM_BINDIR;

// A path as the user reads it, in UTF-8 like every text of the program.
std::string Shown(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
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
            error = CopyToNewFile(it->path(), target);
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

fs::path InstalledDemoFolder()
{
    const fs::path program = ProgramFile();
    if (program.empty())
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
    if (!MakeNewFolder(home.parent_path() / ".tallomir-new-", seeding, reason)) {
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
    std::string missing;
    const fs::path files = UserFilesFolder(missing);
    if (files.empty()) {
        problem = "Tallomir cannot find its voices folder: " + missing + ".";
        return false;
    }
    const fs::path home = files / kVoicesHomeName;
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
