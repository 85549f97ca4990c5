#include "SchedulerInputs.h"

#include "Decimal.h"
#include "VoiceDraw.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kMsPerSecond = 1000;

} // namespace

int FieldSeconds(std::string_view text, int lo, int hi, int fallback)
{
    // A number typed too large or too small means the nearest bound; an empty
    // field or anything else the default.
    const std::optional<int> typed = ParseDecimal(TrimBlanks(text));
    return typed ? std::clamp(*typed, lo, hi) : fallback;
}

int WaitMs(int minSec, int maxSec)
{
    const int64_t minMs = int64_t(minSec) * kMsPerSecond;
    const int64_t upper = std::max(int64_t(maxSec) * kMsPerSecond, minMs);
    // An empty range would divide by zero: the wait is then the minimum itself.
    if (upper == minMs)
        return static_cast<int>(minMs);
    return static_cast<int>(minMs + RandomBelow(static_cast<uint32_t>(upper - minMs)));
}

int DeviceNumber(const std::optional<std::string>& chosenKey, const std::vector<std::string>& keys)
{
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
