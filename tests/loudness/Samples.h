#pragma once
// Samples written in a coding's own little-endian bytes, for the loudness tests.

#include "Gain.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// value in the coding's own numbers: the stored byte for 8-bit, the integer
// for the others, the float itself for floats.
inline void AppendSample(std::vector<uint8_t>& bytes, SampleCoding coding, double value)
{
    uint8_t s[4];
    if (coding == SampleCoding::Float32) {
        const float x = static_cast<float>(value);
        std::memcpy(s, &x, 4);
    } else {
        const int32_t x = static_cast<int32_t>(value);
        for (int b = 0; b < 4; ++b)
            s[b] = static_cast<uint8_t>(static_cast<uint32_t>(x) >> (8 * b));
    }
    bytes.insert(bytes.end(), s, s + BytesPerSample(coding));
}

// A sample of full scale 1 in the coding's own numbers, rounded.
inline double CodedValue(SampleCoding coding, double v)
{
    switch (coding) {
    case SampleCoding::UInt8: return std::round(v * 127) + 128;
    case SampleCoding::Int16: return std::round(v * 32767);
    case SampleCoding::Int24: return std::round(v * 8388607);
    case SampleCoding::Int32: return std::round(v * 2147483647.0);
    case SampleCoding::Float32: return v;
    }
    return 0;
}
