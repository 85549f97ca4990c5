#pragma once
// The one reading of a typed whole number, shared by the integer fields and
// by the code that reads them.

#include <optional>
#include <string_view>

// A decimal number with an optional sign and nothing else, or nothing. A
// number beyond int's range becomes the nearest of INT_MIN and INT_MAX.
std::optional<int> ParseDecimal(std::string_view text);

// The text without the blanks (spaces, tabs) at either end.
std::string_view TrimBlanks(std::string_view text);
