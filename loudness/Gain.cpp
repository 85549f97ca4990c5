#include "Gain.h"

#include <cmath>
#include <cstring>

namespace {

// Rounds half away from zero; the value is already within the format's range,
// so the conversion cannot overflow. No branch on the sample's sign: noise
// would mispredict every other one, and the loop could not be vectorised.
template <typename T, typename F>
T Round(F y)
{
    return static_cast<T>(y + std::copysign(F(0.5), y));
}

template <typename F>
F Clamp(F y, F low, F high)
{
    y = y < low ? low : y;
    return y > high ? high : y;
}

void Scale8(const uint8_t* in, uint8_t* out, size_t n, float gain)
{
    for (size_t i = 0; i < n; ++i) {
        const float y = Clamp((static_cast<float>(in[i]) - 128.0f) * gain, -128.0f, 127.0f);
        out[i] = static_cast<uint8_t>(Round<int32_t>(y) + 128);
    }
}

void Scale16(const uint8_t* in, uint8_t* out, size_t n, float gain)
{
    for (size_t i = 0; i < n; ++i) {
        int16_t x;
        std::memcpy(&x, in + 2 * i, 2);
        const int16_t y = Round<int16_t>(Clamp(static_cast<float>(x) * gain, -32768.0f, 32767.0f));
        std::memcpy(out + 2 * i, &y, 2);
    }
}

void Scale24(const uint8_t* in, uint8_t* out, size_t n, float gain)
{
    constexpr float kMin = -8388608.0f;
    constexpr float kMax = 8388607.0f;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* s = in + 3 * i;
        // The top byte shifted into place and back sign-extends the sample.
        const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 | static_cast<uint32_t>(s[1]) << 16 |
                                               static_cast<uint32_t>(s[2]) << 24) >> 8;
        const int32_t y = Round<int32_t>(Clamp(static_cast<float>(x) * gain, kMin, kMax));
        uint8_t* d = out + 3 * i;
        d[0] = static_cast<uint8_t>(y);
        d[1] = static_cast<uint8_t>(y >> 8);
        d[2] = static_cast<uint8_t>(y >> 16);
    }
}

void Scale32(const uint8_t* in, uint8_t* out, size_t n, float gain)
{
    // A float's 24 bits of mantissa would lose the low bits of a 32-bit sample.
    const double g = gain;
    for (size_t i = 0; i < n; ++i) {
        int32_t x;
        std::memcpy(&x, in + 4 * i, 4);
        const int32_t y = Round<int32_t>(Clamp(static_cast<double>(x) * g, -2147483648.0, 2147483647.0));
        std::memcpy(out + 4 * i, &y, 4);
    }
}

void ScaleFloat(const uint8_t* in, uint8_t* out, size_t n, float gain)
{
    for (size_t i = 0; i < n; ++i) {
        float x;
        std::memcpy(&x, in + 4 * i, 4);
        float y = x * gain;
        // Written so that a NaN fails both tests and ends as 0.
        y = y >= -1.0f ? (y <= 1.0f ? y : 1.0f) : (y < -1.0f ? -1.0f : 0.0f);
        std::memcpy(out + 4 * i, &y, 4);
    }
}

}  // namespace

int BytesPerSample(SampleCoding coding)
{
    switch (coding) {
    case SampleCoding::UInt8: return 1;
    case SampleCoding::Int16: return 2;
    case SampleCoding::Int24: return 3;
    case SampleCoding::Int32:
    case SampleCoding::Float32: return 4;
    }
    return 1;
}

void CopyWithGain(const uint8_t* in, uint8_t* out, size_t bytes, SampleCoding coding, float gain)
{
    const size_t size = static_cast<size_t>(BytesPerSample(coding));
    const size_t n = bytes / size;
    switch (coding) {
    case SampleCoding::UInt8: Scale8(in, out, n, gain); break;
    case SampleCoding::Int16: Scale16(in, out, n, gain); break;
    case SampleCoding::Int24: Scale24(in, out, n, gain); break;
    case SampleCoding::Int32: Scale32(in, out, n, gain); break;
    case SampleCoding::Float32: ScaleFloat(in, out, n, gain); break;
    }
    const size_t whole = n * size;
    if (whole < bytes)
        std::memcpy(out + whole, in + whole, bytes - whole);
}
