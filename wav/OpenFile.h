#pragma once
// Opening a file by its path in the C runtime each system has: a part for
// each, chosen by the build (posix/, win32/). Only the C and C++ runtimes:
// wav depends on nothing else.

#include <cstdio>
#include <filesystem>

// The file open for binary reading, or null.
std::FILE* OpenForReading(const std::filesystem::path& path);
