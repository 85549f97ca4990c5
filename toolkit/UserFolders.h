#pragma once
// Where a program keeps its settings and its logs by each system's custom,
// and the two ways it writes there: a whole file replaced at once, and a file
// appended to line by line. A POSIX part and a Win32 part, chosen by the build.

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

// Writes contents to a new file beside `path`, makes sure it reached the disk
// and renames it over `path`, so that a crash leaves the old file or the new
// one, never half of one. On failure `reason` says why and `path` is as it was.
bool ReplaceFileContents(const std::filesystem::path& path, const std::string& contents, std::string& reason);

// A path in UTF-8, as every text of the program, for a message.
inline std::string PathText(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// Opens a file for appending (made when missing), or nullptr with errno set.
std::FILE* OpenForAppend(const std::filesystem::path& path);
