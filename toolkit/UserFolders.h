#pragma once
// Where a program keeps its settings and its logs by each system's custom,
// and how a whole file there is replaced at once. A POSIX part and a Win32
// part, chosen by the build.

#include <cstdio>
#include <filesystem>
#include <string>

// The program's settings folder: $XDG_CONFIG_HOME/tallomir (~/.config when
// unset, empty or relative) on POSIX, %APPDATA%\Tallomir on Windows. Empty
// when the system names none; `missing` then says why. Not created here.
std::filesystem::path SettingsFolder(std::string& missing);

// The program's log folder: $XDG_STATE_HOME/tallomir (~/.local/state) on
// POSIX, %LOCALAPPDATA%\Tallomir on Windows. As above.
std::filesystem::path LogFolder(std::string& missing);

// A file that a symbolic link (or a chain of them) stands for: the file a
// write through the link should replace. The path itself when it is no link.
std::filesystem::path FileBehindLinks(const std::filesystem::path& path);

// Writes contents to a new file of its own name beside `path`, makes sure it
// reached the disk and renames it over `path`, so that a crash leaves the old
// file or the new one, never half of one, and two programs saving at once
// never write into one new file. Pass a path behind its links: the rename
// replaces what it is given. An existing file's permissions are kept. On
// failure `reason` says why and `path` is as it was.
bool ReplaceFileContents(const std::filesystem::path& path, const std::string& contents, std::string& reason);

// Held while a program reads a file, changes it and writes it back, so that
// two programs doing so at once do not lose either change: a lock on the
// file's folder (POSIX) or on a lock file beside it (Windows) that the system
// drops when the program ends. Waits at most kWaitMs for another holder.
class FileUpdateLock {
public:
    static constexpr int kWaitMs = 2000;
    explicit FileUpdateLock(const std::filesystem::path& file);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;
    // Empty when held, else why not.
    const std::string& Problem() const { return problem; }

private:
    std::string problem;
#ifdef _WIN32
    void* handle = nullptr;
#else
    int fd = -1;
#endif
};

// A path in UTF-8, as every text of the program, for a message.
inline std::string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// A file that more than one program appends to: each marks itself as one of
// its writers while it holds the file open (a lock far beyond any end of the
// file, which never stands in a write's way), and asks whether others do.
void MarkAsWriter(std::FILE* file);
bool OthersWrite(std::FILE* file);
