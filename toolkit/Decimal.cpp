/*
 * Reads a whole number strictly, clamping what int cannot hold, and trims blanks without copying:
 * the view returned points into the caller's text.
 */
#include "Decimal.h"

#include <charconv>
#include <climits>

std::optional<int> ParseDecimal(std::string_view text)
{
    // from_chars takes a minus but no plus, so the plus is removed here; "+-5" must be refused or
    // it would read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Tested before the range: from_chars consumes all the digits even on overflow, so
    // "99999999999" is clamped but "99999999999x" is refused.
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? INT_MIN : INT_MAX;
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
