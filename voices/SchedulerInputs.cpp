/*
 * Turns the window's texts into numbers for the scheduler: bounded seconds, a random wait and a
 * device number. ParseDecimal decides for both fields and device keys what counts as a number.
 */
#include "SchedulerInputs.h"

#include "VoiceDraw.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

namespace {

constexpr int kMsPerSecond = 1000;

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<int> ParseDecimal(std::string_view text)
{
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // from_chars takes no plus sign, so it is removed here; "+-5" must not then pass as -5.
        if (text.starts_with('-'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Checked before the range error, so "99999999999" gives INT_MAX but "99999999999x" gives
    // nothing.
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? INT_MIN : INT_MAX;
    if (error != std::errc())
        return std::nullopt;
    return value;
}

int FieldSeconds(std::string_view text, int lo, int hi, int fallback)
{
    // A number typed too large or too small means the nearest bound; an empty
    // field or anything else the default.
    const std::optional<int> typed = ParseDecimal(Trimmed(text));
    return typed ? std::clamp(*typed, lo, hi) : fallback;
}

int WaitMs(int minSec, int maxSec)
{
    const int64_t minMs = int64_t(minSec) * kMsPerSecond;
    const int64_t upper = std::max(int64_t(maxSec) * kMsPerSecond, minMs);
    // An empty range would divide by zero: the wait is then the minimum itself.
    if (upper == minMs)
        return static_cast<int>(minMs);
    // For 2 and 5 seconds this is 2000 plus 0 to 2999, so at most 4999.
    return static_cast<int>(minMs + RandomBelow(static_cast<uint32_t>(upper - minMs)));
}

int DeviceNumber(const std::optional<std::string>& chosenKey, const std::vector<std::string>& keys)
{
    // A chosen key that is no number falls through to the list, where the first key that parses
    // wins: "x", "3" gives 3.
    if (chosenKey) {
        if (const std::optional<int> device = ParseDecimal(*chosenKey))
            return *device;
    }
    for (const std::string& key : keys) {
        if (const std::optional<int> device = ParseDecimal(key))
            return *device;
    }
    return kNoDevice;
}
