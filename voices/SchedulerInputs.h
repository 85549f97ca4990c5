#pragma once
// What the scheduler reads from the window when it arms a wait or starts a
// voice: the two wait fields in seconds and the chosen output device.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Seconds from the text of a wait field whose range is [lo, hi]. A number
// outside the range counts as the nearest bound; an empty field or one that
// holds no number (ParseDecimal's rule) counts as fallback (the template's
// default for that field).
int FieldSeconds(std::string_view text, int lo, int hi, int fallback);

// The wait in milliseconds: from minSec up to but not including the larger
// of the two bounds, or exactly minSec when the maximum is not above it.
int WaitMs(int minSec, int maxSec);

// A decimal number with an optional sign and nothing else, or nothing.
std::optional<int> ParseDecimal(std::string_view text);

// No output device; a slot refuses to play on it with its message.
inline constexpr int kNoDevice = -1;

// The device number of the chosen entry of the device list. With no entry
// chosen the first listed device plays, and with none listed, kNoDevice.
int DeviceNumber(const std::optional<std::string>& chosenKey, const std::vector<std::string>& keys);
