#pragma once
// Payloads that can be found again in a recording of what a sink played:
// 16-bit stereo noise, and the search for it.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace paced {

using Bytes = std::vector<uint8_t>;

// Noise at a moderate level, so no frame of it can pass for silence.
inline Bytes Noise(size_t frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(1000, 12000);
    Bytes bytes(frames * 4);
    for (size_t i = 0; i < frames * 2; ++i) {
        const int16_t sample = static_cast<int16_t>((random() & 1) ? level(random) : -level(random));
        std::memcpy(&bytes[i * 2], &sample, 2);
    }
    return bytes;
}

// The longest run of the payload's leading bytes that the recording holds.
inline size_t LongestHeard(const Bytes& recording, const Bytes& payload)
{
    const size_t probe = std::min<size_t>(payload.size(), 1024);
    std::boyer_moore_horspool_searcher find(payload.begin(), payload.begin() + static_cast<long>(probe));
    size_t best = 0;
    for (auto at = recording.begin();; ++at) {
        at = std::search(at, recording.end(), find);
        if (at == recording.end())
            return best;
        const size_t room = static_cast<size_t>(recording.end() - at);
        size_t same = 0;
        while (same < payload.size() && same < room && at[static_cast<long>(same)] == payload[same])
            ++same;
        best = std::max(best, same);
    }
}

}  // namespace paced
