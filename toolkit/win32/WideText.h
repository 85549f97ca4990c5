#pragma once
// Text between the program (UTF-8) and the system (UTF-16).

#include <string>
#include <string_view>

// A byte that is not part of valid UTF-8 becomes U+FFFD.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
