// The gain stage per sample format: exact samples out for known samples in.

#include "Gain.h"
#include "Samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Samples as the coding stores them.
Bytes Encode(SampleCoding coding, const std::vector<double>& values)
{
    Bytes bytes;
    for (const double v : values)
        AppendSample(bytes, coding, v);
    return bytes;
}

constexpr double kMin32 = std::numeric_limits<int32_t>::min();
constexpr double kMax32 = std::numeric_limits<int32_t>::max();
const double kNaN = std::nan("");

}  // namespace

TEST(Gain, ScalesEachFormatRoundingToNearestAndSaturatingAtItsLimits)
{
    struct Case {
        const char* name;
        SampleCoding coding;
        float gain;
        std::vector<double> in;
        std::vector<double> out;
    };
    const Case cases[] = {
        // 8-bit scales around its centre of 128, never around 0.
        {"8-bit halved", SampleCoding::UInt8, 0.5f, {0, 64, 127, 128, 129, 192, 255}, {64, 96, 127, 128, 129, 160, 192}},
        {"8-bit doubled", SampleCoding::UInt8, 2.0f, {0, 64, 65, 128, 129, 191, 192, 255}, {0, 0, 2, 128, 130, 254, 255, 255}},
        {"16-bit ramp at 3/4", SampleCoding::Int16, 0.75f, {-4, -3, -2, -1, 0, 1, 2, 3, 4}, {-3, -2, -2, -1, 0, 1, 2, 2, 3}},
        {"16-bit halved", SampleCoding::Int16, 0.5f, {-32768, -3, -1, 1, 3, 32767}, {-16384, -2, -1, 1, 2, 16384}},
        {"16-bit doubled", SampleCoding::Int16, 2.0f, {-32768, -16385, -16384, 16383, 16384, 32767},
         {-32768, -32768, -32768, 32766, 32767, 32767}},
        {"24-bit halved", SampleCoding::Int24, 0.5f, {-8388608, -3, 3, 8388607}, {-4194304, -2, 2, 4194304}},
        {"24-bit doubled", SampleCoding::Int24, 2.0f, {-8388608, -4194305, -1, 1, 4194303, 4194304},
         {-8388608, -8388608, -2, 2, 8388606, 8388607}},
        {"32-bit halved", SampleCoding::Int32, 0.5f, {kMin32, -3, 3, kMax32}, {-1073741824, -2, 2, 1073741824}},
        {"32-bit doubled", SampleCoding::Int32, 2.0f, {kMin32, -1073741825, -3, 1073741823, 1073741824, kMax32},
         {kMin32, kMin32, -6, 2147483646, kMax32, kMax32}},
        {"float doubled", SampleCoding::Float32, 2.0f, {-3.0, -0.75, 0.25, 0.75, 1.5, kNaN}, {-1.0, -1.0, 0.5, 1.0, 1.0, 0.0}},
        // Beyond full scale in the file: the gain's result is held to it.
        {"float halved", SampleCoding::Float32, 0.5f, {-4.0, -1.0, 0.5, 2.0, 3.0}, {-1.0, -0.5, 0.25, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        const Bytes in = Encode(c.coding, c.in);
        Bytes out(in.size(), 0xAA);
        CopyWithGain(in.data(), out.data(), in.size(), c.coding, c.gain);
        EXPECT_EQ(out, Encode(c.coding, c.out)) << c.name;
    }
}

TEST(Gain, CopiesATrailingPartOfASampleAsItIs)
{
    const Bytes in = {0x10, 0x00, 0x20, 0x30, 0x7F};
    Bytes out(in.size());
    CopyWithGain(in.data(), out.data(), in.size(), SampleCoding::Int24, 2.0f);
    EXPECT_EQ(out, (Bytes{0x20, 0x00, 0x40, 0x30, 0x7F}));
}

TEST(Gain, EveryGainFromSilenceToFarBeyondFullScaleStaysWithinOneStepOfTheExactProduct)
{
    // Every 8-bit sample and a spread of 16-bit ones, from -60 dB to +96 dB.
    struct Case {
        SampleCoding coding;
        int low, high, step;
    };
    const Case cases[] = {{SampleCoding::UInt8, -128, 127, 1}, {SampleCoding::Int16, -32768, 32767, 97}};
    for (const Case& c : cases) {
        std::vector<double> values;
        for (int x = c.low; x <= c.high; x += c.step)
            values.push_back(c.coding == SampleCoding::UInt8 ? x + 128 : x);
        values.push_back(c.coding == SampleCoding::UInt8 ? c.high + 128 : c.high);
        const Bytes in = Encode(c.coding, values);
        for (double db = -60; db <= 96; db += 0.7) {
            const auto gain = static_cast<float>(std::pow(10.0, db / 20));
            Bytes out(in.size());
            CopyWithGain(in.data(), out.data(), in.size(), c.coding, gain);
            for (size_t i = 0; i < values.size(); ++i) {
                const double x = c.coding == SampleCoding::UInt8 ? values[i] - 128 : values[i];
                const double exact = std::clamp(std::round(x * gain), double(c.low), double(c.high));
                const double got = c.coding == SampleCoding::UInt8 ? out[i] - 128.0
                                                                   : static_cast<int16_t>(out[2 * i] | out[2 * i + 1] << 8);
                ASSERT_LE(std::abs(got - exact), 1.0) << "sample " << x << " at " << db << " dB";
                // Silence stays silence, and a sample at a limit's side never crosses to the other.
                ASSERT_TRUE(got * x > 0 || got == 0) << "sample " << x << " at " << db << " dB";
            }
        }
    }
}

// A wrong measurement (a cache fooled by a copy that kept the file's times)
// asks for far too much gain: held by the voice's own sample peak, no sample
// of any format leaves the stage above the -1 dB ceiling, rounding included,
// and the loudest one comes within a step of it.
TEST(Gain, SamplePeakHoldsAWrongGainUnderTheCeilingInEveryFormat)
{
    const double ceiling = std::pow(10.0, -1.0 / 20);
    struct Case {
        const char* name;
        SampleCoding coding;
        double fullScale;  // in the coding's own numbers, the 8-bit centre aside
        double step;       // of full scale
    };
    const Case cases[] = {
        {"8-bit", SampleCoding::UInt8, 128, 1.0 / 128},
        {"16-bit", SampleCoding::Int16, 32768, 1.0 / 32768},
        {"24-bit", SampleCoding::Int24, 8388608, 1.0 / 8388608},
        {"32-bit", SampleCoding::Int32, 2147483648.0, 1.0 / 2147483648.0},
        {"float", SampleCoding::Float32, 1, 1e-6},
    };
    for (const Case& c : cases) {
        const double centre = c.coding == SampleCoding::UInt8 ? 128 : 0;
        const double highest = c.coding == SampleCoding::Float32 ? 1 : c.fullScale - 1;
        // Peaks from full scale (the negative end, one step beyond the
        // positive) down to a few steps, the gain each time +80 dB or the bound.
        for (double peakDb = 0; peakDb > -60; peakDb -= 0.37) {
            const double peak = std::max(std::round(std::pow(10.0, peakDb / 20) / c.step) * c.step, 3 * c.step);
            const auto coded = [&](double v) { return c.coding == SampleCoding::Float32 ? v : std::round(v * c.fullScale); };
            const std::vector<double> values = {centre - coded(peak), centre + std::min(coded(peak), highest),
                                                centre + coded(peak / 2), centre, centre - coded(peak / 3)};
            const Bytes in = Encode(c.coding, values);
            ASSERT_NEAR(SamplePeak(in.data(), in.size(), c.coding), peak, c.coding == SampleCoding::Float32 ? 1e-7 : 1e-9)
                << c.name << " at " << peakDb;
            const float gain = std::min(10000.0f, CeilingGain(peak, c.coding, -1.0));
            Bytes out(in.size());
            CopyWithGain(in.data(), out.data(), in.size(), c.coding, gain);
            double loudest = 0;
            for (size_t i = 0; i < values.size(); ++i) {
                const size_t size = static_cast<size_t>(BytesPerSample(c.coding));
                double x = 0;
                if (c.coding == SampleCoding::Float32) {
                    float f;
                    std::memcpy(&f, out.data() + size * i, 4);
                    x = f;
                } else if (c.coding == SampleCoding::UInt8) {
                    x = (out[i] - 128.0) / 128;
                } else {
                    // Little-endian, sign from the top byte.
                    int64_t v = static_cast<int8_t>(out[size * i + size - 1]);
                    for (size_t b = size - 1; b-- > 0;)
                        v = v * 256 + out[size * i + b];
                    x = static_cast<double>(v) / c.fullScale;
                }
                loudest = std::max(loudest, std::abs(x));
            }
            ASSERT_LE(loudest, ceiling) << c.name << ": a peak of " << peakDb << " dB passed the ceiling";
            ASSERT_GE(loudest, ceiling - c.step - 2e-4) << c.name << ": a peak of " << peakDb << " dB held far under it";
        }
    }
}

TEST(Gain, SamplePeakOfSilenceBindsNothingAndFloatsNonNumbersPlayAsSilence)
{
    const Bytes silence = Encode(SampleCoding::UInt8, {128, 128});
    EXPECT_EQ(SamplePeak(silence.data(), silence.size(), SampleCoding::UInt8), 0.0);
    EXPECT_TRUE(std::isinf(CeilingGain(0, SampleCoding::UInt8, -1)));

    // Infinities and NaNs count for nothing: the stage silences them, so they
    // cannot pass the ceiling the peak of the rest was held to.
    const double inf = std::numeric_limits<double>::infinity();
    const Bytes in = Encode(SampleCoding::Float32, {0.5, -inf, inf, kNaN, -0.25});
    EXPECT_EQ(SamplePeak(in.data(), in.size(), SampleCoding::Float32), 0.5);
    Bytes out(in.size());
    CopyWithGain(in.data(), out.data(), in.size(), SampleCoding::Float32, 1.5f);
    EXPECT_EQ(out, Encode(SampleCoding::Float32, {0.75, 0, 0, 0, -0.375}));
}
