/*
 * Decodes interleaved sample bytes to floats, measures them with libebur128 and derives a playback
 * gain from the figures. The meter takes frames in through Add, chunk by chunk, and the library's
 * state gathers them until Result reads loudness and peak from it. A null state marks a broken
 * meter, so both methods test it first. The gain functions need only the measured figures.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Frames converted and handed to the library at a time: bounded memory
// whatever the recording's length.
constexpr size_t kChunkFrames = 4096;

float SampleAt(const uint8_t* s, SampleCoding coding)
{
    switch (coding) {
    case SampleCoding::UInt8: return (static_cast<float>(s[0]) - 128.0f) / 128.0f;
    case SampleCoding::Int16: {
        int16_t x;
        std::memcpy(&x, s, 2);
        return static_cast<float>(x) / 32768.0f;
    }
    case SampleCoding::Int24: {
        // The bytes fill the top of the word so that the shift back down extends the sign: FF FF
        // FF becomes 0xFFFFFF00, then -1.
        const int32_t x = static_cast<int32_t>(static_cast<uint32_t>(s[0]) << 8 | static_cast<uint32_t>(s[1]) << 16 |
                                               static_cast<uint32_t>(s[2]) << 24) >> 8;
        return static_cast<float>(x) / 8388608.0f;
    }
    case SampleCoding::Int32: {
        int32_t x;
        std::memcpy(&x, s, 4);
        return static_cast<float>(static_cast<double>(x) / 2147483648.0);
    }
    case SampleCoding::Float32: {
        float x;
        std::memcpy(&x, s, 4);
        // What the gain stage plays: no number is silence, and nothing beyond full scale.
        return x >= -1.0f ? std::min(x, 1.0f) : (x < -1.0f ? -1.0f : 0.0f);
    }
    }
    return 0;
}

}  // namespace

struct LoudnessMeter::State {
    explicit State(ebur128_state* library) : library(library) {}
    ~State() { ebur128_destroy(&library); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ebur128_state* library;
};

LoudnessMeter::LoudnessMeter(SampleCoding coding, int channels, unsigned long sampleRate)
    : coding(coding), channels(channels),
      frameBytes(static_cast<size_t>(BytesPerSample(coding)) * static_cast<size_t>(std::max(channels, 0)))
{
    // frameBytes is 0 here; the state left null makes Add return before it divides by it.
    if (channels <= 0)
        return;
    // Result's two queries each need their mode requested here.
    ebur128_state* library =
        ebur128_init(static_cast<unsigned>(channels), sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    if (!library)
        return;
    state = std::make_unique<State>(library);
    chunk.resize(kChunkFrames * static_cast<size_t>(channels));
}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::Add(const uint8_t* data, size_t bytes)
{
    if (!state)
        return false;
    const size_t sampleBytes = static_cast<size_t>(BytesPerSample(coding));
    // No remainder is carried over, so each call's data must start on a frame boundary: with
    // 4-byte frames, 10 bytes give 2 frames and the last 2 bytes are dropped.
    const size_t frames = bytes / frameBytes;
    for (size_t first = 0; first < frames; first += kChunkFrames) {
        const size_t n = std::min(kChunkFrames, frames - first);
        const uint8_t* s = data + first * frameBytes;
        for (size_t i = 0; i < n * static_cast<size_t>(channels); ++i)
            chunk[i] = SampleAt(s + i * sampleBytes, coding);
        if (ebur128_add_frames_float(state->library, chunk.data(), n) != EBUR128_SUCCESS) {
            // Dropping the state keeps Result from reporting a measurement with a gap in it.
            state.reset();
            return false;
        }
    }
    return true;
}

std::optional<Loudness> LoudnessMeter::Result() const
{
    if (!state)
        return std::nullopt;
    Loudness result;
    if (ebur128_loudness_global(state->library, &result.lufs) != EBUR128_SUCCESS)
        return std::nullopt;
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double channelPeak = 0;
        if (ebur128_true_peak(state->library, static_cast<unsigned>(c), &channelPeak) != EBUR128_SUCCESS)
            return std::nullopt;
        peak = std::max(peak, channelPeak);
    }
    // The library's peak is linear, 1.0 being full scale: 0.5 gives about -6.02 dB.
    result.truePeakDb = peak > 0 ? 20.0 * std::log10(peak) : -HUGE_VAL;
    return result;
}

std::optional<Loudness> MeasureLoudness(const uint8_t* data, size_t bytes, SampleCoding coding, int channels,
                                        unsigned long sampleRate)
{
    LoudnessMeter meter(coding, channels, sampleRate);
    if (!meter.Add(data, bytes))
        return std::nullopt;
    return meter.Result();
}

double GainDbFor(const Loudness& measured, double targetLufs)
{
    // Silence at -infinity would otherwise ask for an infinite gain.
    if (!std::isfinite(measured.lufs))
        return 0;
    // The smaller of two gains wins: at -30 LUFS with a -4 dB peak, a target of -23 asks for 7 dB,
    // but the -1 dB ceiling leaves 3.
    double gainDb = targetLufs - measured.lufs;
    if (std::isfinite(measured.truePeakDb))
        gainDb = std::min(gainDb, kTruePeakCeilingDb - measured.truePeakDb);
    return gainDb;
}

float GainFor(const Loudness& measured, double targetLufs)
{
    // Divided by 20 because the factor scales amplitude, not power: 6 dB gives about 1.995.
    return static_cast<float>(std::pow(10.0, GainDbFor(measured, targetLufs) / 20.0));
}
