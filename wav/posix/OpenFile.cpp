/*
 * Opens with plain fopen, since POSIX paths are narrow bytes.
 */
#include "OpenFile.h"

std::FILE* OpenForReading(const std::filesystem::path& path) { return std::fopen(path.c_str(), "rb"); }
