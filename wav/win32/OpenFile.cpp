#include "OpenFile.h"

// The narrow fopen reads a name in the ANSI code page; the wide one takes
// every name the file system can hold.
std::FILE* OpenForReading(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"rb"); }
