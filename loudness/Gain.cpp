#include "Gain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Samples of up to 16 bits are scaled in 32-bit integers, which the compiler
// turns into vector code: the gain becomes a 16-bit factor and a shift,
// gain = factor / 2^shift to within 2^-15 of itself (0.0003 dB).
struct FixedGain {
    // 16 bits, so that a sample times it is the widening multiply vector units have.
    int16_t factor = 0;
    int shift = 1;
    int32_t half = 0;      // 0.5 in the shifted scale, for rounding
    int32_t negative = 0;  // all bits set when rounding needs a step down for negatives
};

// The factor stays below 2^15, so a 16-bit sample times it fits 31 bits.
constexpr int kFactorBits = 15;
// Past this shift even the largest sample rounds to 0.
constexpr int kMaxShift = 30;

FixedGain FixedOf(float gain)
{
    FixedGain fixed;
    // No number, nothing or less: silence.
    if (!(gain > 0))
        return fixed;
    int exponent = 0;
    const double mantissa = std::frexp(static_cast<double>(gain), &exponent);  // gain = mantissa * 2^exponent
    fixed.shift = kFactorBits - exponent;
    if (fixed.shift > kMaxShift)
        return FixedGain{};
    if (fixed.shift < 0) {
        // 2^15 or more: every sample but 0 is at a limit, and ±1 with it.
        fixed.shift = 0;
        fixed.factor = INT16_MAX;
        return fixed;
    }
    const double scaled = fixed.shift == 0 ? static_cast<double>(gain) : mantissa * (1 << kFactorBits);
    fixed.factor = static_cast<int16_t>(std::min<int32_t>(static_cast<int32_t>(scaled + 0.5), INT16_MAX));
    if (fixed.shift > 0) {
        fixed.half = int32_t{1} << (fixed.shift - 1);
        fixed.negative = -1;
    }
    return fixed;
}

// x times the gain, rounded to the nearest step, half away from zero, and
// held to [low, high]; no branch, so that the loops around it vectorise. A
// gain of at most 1 cannot leave the range: those loops skip the holding,
// the dearest part of them.
template <bool Hold>
inline int32_t ScaleFixed(int16_t x, FixedGain g, int32_t low, int32_t high)
{
    const int32_t p = int32_t{x} * int32_t{g.factor};
    // A negative product steps down by one before the shift floors it.
    const int32_t r = (p + g.half + ((p >> 31) & g.negative)) >> g.shift;
    if constexpr (Hold)
        return std::min(std::max(r, low), high);
    return r;
}

// factor / 2^shift <= 1: no sample grows.
bool AtMostOne(FixedGain g) { return g.shift >= kFactorBits || int32_t{g.factor} <= (int32_t{1} << g.shift); }

template <bool Hold>
void Scale8(const uint8_t* in, uint8_t* out, size_t n, FixedGain g)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(ScaleFixed<Hold>(static_cast<int16_t>(in[i] - 128), g, -128, 127) + 128);
}

template <bool Hold>
void Scale16(const uint8_t* in, uint8_t* out, size_t n, FixedGain g)
{
    for (size_t i = 0; i < n; ++i) {
        int16_t x;
        std::memcpy(&x, in + 2 * i, 2);
        const auto y = static_cast<int16_t>(ScaleFixed<Hold>(x, g, -32768, 32767));
        std::memcpy(out + 2 * i, &y, 2);
    }
}

// WAV's byte order; both systems this runs on are little-endian already.
constexpr uint32_t LittleEndian(uint32_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        return word;
    else
        return (word >> 24) | (word >> 8 & 0xFF00u) | (word << 8 & 0xFF0000u) | (word << 24);
}

// Wider samples in floating point: rounded half away from zero once held to
// the limits, where the truncation cannot overflow.
template <typename F>
inline int32_t ScaleFloating(int32_t x, F gain, F low, F high)
{
    F y = static_cast<F>(x) * gain;
    y = y < low ? low : y;
    y = y > high ? high : y;
    return static_cast<int32_t>(y + std::copysign(F(0.5), y));
}

int32_t Load24(const uint8_t* s)
{
    // The top byte shifted into place and back sign-extends the sample.
    return static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 | static_cast<uint32_t>(s[1]) << 16 |
                                static_cast<uint32_t>(s[2]) << 24) >> 8;
}

void Store24(uint8_t* d, int32_t y)
{
    d[0] = static_cast<uint8_t>(y);
    d[1] = static_cast<uint8_t>(y >> 8);
    d[2] = static_cast<uint8_t>(y >> 16);
}

void Scale24(const uint8_t* in, uint8_t* out, size_t n, float gain)
{
    // Three-byte samples go through a small buffer of 32-bit ones, so that
    // the arithmetic between unpacking and packing vectorises.
    constexpr size_t kRun = 256;
    int32_t run[kRun];
    for (size_t first = 0; first < n; first += kRun) {
        const size_t m = std::min(kRun, n - first);
        const uint8_t* s = in + 3 * first;
        uint8_t* d = out + 3 * first;
        // Four bytes at a time, one more than the sample: every sample but
        // the last has a byte after it. Little-endian, as WAV stores them.
        for (size_t i = 0; i + 1 < m; ++i) {
            uint32_t word;
            std::memcpy(&word, s + 3 * i, 4);
            run[i] = static_cast<int32_t>(LittleEndian(word) << 8) >> 8;
        }
        run[m - 1] = Load24(s + 3 * (m - 1));
        for (size_t i = 0; i < m; ++i)
            run[i] = ScaleFloating(run[i], gain, -8388608.0f, 8388607.0f);
        // Each store's fourth byte is overwritten by the next sample's.
        for (size_t i = 0; i + 1 < m; ++i) {
            const uint32_t word = LittleEndian(static_cast<uint32_t>(run[i]));
            std::memcpy(d + 3 * i, &word, 4);
        }
        Store24(d + 3 * (m - 1), run[m - 1]);
    }
}

void Scale32(const uint8_t* in, uint8_t* out, size_t n, float gain)
{
    // A float's 24 bits of mantissa would lose the low bits of a 32-bit sample.
    const double g = gain;
    for (size_t i = 0; i < n; ++i) {
        int32_t x;
        std::memcpy(&x, in + 4 * i, 4);
        const int32_t y = ScaleFloating(x, g, -2147483648.0, 2147483647.0);
        std::memcpy(out + 4 * i, &y, 4);
    }
}

void ScaleFloat(const uint8_t* in, uint8_t* out, size_t n, float gain)
{
    for (size_t i = 0; i < n; ++i) {
        float x;
        std::memcpy(&x, in + 4 * i, 4);
        // An infinity is no sample of a recording: at full scale it would
        // pass any ceiling the gain was chosen for.
        float y = std::fabs(x) <= std::numeric_limits<float>::max() ? x * gain : 0.0f;
        // Written so that a NaN fails both tests and ends as 0.
        y = y >= -1.0f ? (y <= 1.0f ? y : 1.0f) : (y < -1.0f ? -1.0f : 0.0f);
        std::memcpy(out + 4 * i, &y, 4);
    }
}

// Full scale of a coding in its own steps; floats are not rounded to steps.
double FullScale(SampleCoding coding)
{
    switch (coding) {
    case SampleCoding::UInt8: return 128.0;
    case SampleCoding::Int16: return 32768.0;
    case SampleCoding::Int24: return 8388608.0;
    case SampleCoding::Int32: return 2147483648.0;
    case SampleCoding::Float32: return std::numeric_limits<double>::infinity();
    }
    return 1.0;
}

// The largest magnitude of n integers read by load, in steps.
template <typename Load>
int64_t IntegerPeak(const uint8_t* data, size_t n, size_t size, Load load)
{
    int64_t low = 0;
    int64_t high = 0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t x = load(data + size * i);
        low = std::min(low, x);
        high = std::max(high, x);
    }
    return std::max(high, -low);
}

// The 8- and 16-bit stages scale by a 15-bit factor within 2^-15 of the
// gain, and float arithmetic rounds within 2^-24: a gain this much smaller
// leaves room for both.
constexpr double kGainSlack = 1.0 / 8192;

}  // namespace

double SamplePeak(const uint8_t* data, size_t bytes, SampleCoding coding)
{
    const size_t size = static_cast<size_t>(BytesPerSample(coding));
    const size_t n = bytes / size;
    int64_t steps = 0;
    switch (coding) {
    case SampleCoding::UInt8:
        steps = IntegerPeak(data, n, size, [](const uint8_t* s) { return int64_t{s[0]} - 128; });
        break;
    case SampleCoding::Int16:
        steps = IntegerPeak(data, n, size, [](const uint8_t* s) {
            int16_t x;
            std::memcpy(&x, s, 2);
            return int64_t{x};
        });
        break;
    case SampleCoding::Int24: steps = IntegerPeak(data, n, size, [](const uint8_t* s) { return int64_t{Load24(s)}; }); break;
    case SampleCoding::Int32:
        steps = IntegerPeak(data, n, size, [](const uint8_t* s) {
            int32_t x;
            std::memcpy(&x, s, 4);
            return int64_t{x};
        });
        break;
    case SampleCoding::Float32: {
        float peak = 0;
        for (size_t i = 0; i < n; ++i) {
            float x;
            std::memcpy(&x, data + 4 * i, 4);
            const float a = std::fabs(x);
            // NaN fails the test as infinity does.
            peak = a <= std::numeric_limits<float>::max() && a > peak ? a : peak;
        }
        return peak;
    }
    }
    return static_cast<double>(steps) / FullScale(coding);
}

float CeilingGain(double peak, SampleCoding coding, double ceilingDb)
{
    if (!(peak > 0))
        return std::numeric_limits<float>::infinity();
    // Each sample rounds to its nearest step: half a step more may come out.
    const double ceiling = std::pow(10.0, ceilingDb / 20.0) - 0.5 / FullScale(coding);
    return static_cast<float>(std::max(ceiling, 0.0) / peak * (1.0 - kGainSlack));
}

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
    case SampleCoding::UInt8: {
        const FixedGain g = FixedOf(gain);
        AtMostOne(g) ? Scale8<false>(in, out, n, g) : Scale8<true>(in, out, n, g);
        break;
    }
    case SampleCoding::Int16: {
        const FixedGain g = FixedOf(gain);
        AtMostOne(g) ? Scale16<false>(in, out, n, g) : Scale16<true>(in, out, n, g);
        break;
    }
    case SampleCoding::Int24: Scale24(in, out, n, gain); break;
    case SampleCoding::Int32: Scale32(in, out, n, gain); break;
    case SampleCoding::Float32: ScaleFloat(in, out, n, gain); break;
    }
    const size_t whole = n * size;
    if (whole < bytes)
        std::memcpy(out + whole, in + whole, bytes - whole);
}
