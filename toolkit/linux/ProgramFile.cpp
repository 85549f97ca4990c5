#include "Files.h"

// Only Linux names the running program's file in /proc; other POSIX systems
// would need a part of their own.
std::filesystem::path ProgramFile()
{
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}
