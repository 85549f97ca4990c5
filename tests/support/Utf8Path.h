#pragma once
// A file name as the tests write it, UTF-8, made a path: on Windows through
// the wide API, as the program opens it; a narrow path there would go through
// the ANSI code page and land on disk under another name. On Linux the bytes
// stay as they are, UTF-8 or not.

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path Utf8Path(std::string_view utf8)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(utf8);
#endif
}
