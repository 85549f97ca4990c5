#pragma once
// Opens a file by name only when it is a regular file, and never waits on
// the way: a FIFO or a device in a file's place is refused, not read.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

enum class FileAccess {
    Read,    // "rb"
    Append,  // "ab": made when missing
};

// The file, or null with `reason` saying why: the system's text for a file
// that cannot be opened (errno is left set then), kNotRegularFile for a
// FIFO, a device, a folder or a socket. A symbolic link counts as what it
// names.
FileHandle OpenRegularFile(const std::filesystem::path& path, FileAccess access, std::string& reason);

inline constexpr const char* kNotRegularFile = "not a regular file";
