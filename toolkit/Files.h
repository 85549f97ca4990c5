#pragma once
// The system's places and file operations a program needs beyond the
// standard library: where a user's own files go, the program's own file, a
// copy that names the real cause of a failure, a fresh folder of one's own.
// A POSIX part (with Linux's own for the program's file) and a Win32 part,
// chosen by the build.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

// The folder programs keep the user's own files in: $XDG_DATA_HOME, or
// ~/.local/share when it is unset, empty or relative, on POSIX; the known
// Documents folder on Windows. Empty when the system names none; `missing`
// then says why, for a message.
std::filesystem::path UserFilesFolder(std::string& missing);

// The running program's own file, empty when the system will not say.
std::filesystem::path ProgramFile();

// Copies one file to a new one (an existing `to` is an error) and makes sure
// it reached the disk; the error names the real cause (a full disk, not an
// input/output error).
std::error_code CopyToNewFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates a new folder whose name starts with `prefix` (a path), one that
// no other process can have made too. On failure `reason` says why.
bool MakeNewFolder(const std::filesystem::path& prefix, std::filesystem::path& made, std::string& reason);

// A file's size and the time it last changed, from one look at it (where
// the standard library asks the system twice). The ticks are the system's
// own: compare them, never read them as a date.
struct FileStamp {
    uint64_t size = 0;
    int64_t modified = 0;
};
std::optional<FileStamp> StampOfFile(const std::filesystem::path& path);
