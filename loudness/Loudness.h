#pragma once
// A recording's loudness the standard way (EBU R128 / ITU-R BS.1770, through
// libebur128), and the gain that brings it to a target under a true-peak ceiling.

#include "Gain.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct Loudness {
    // Integrated loudness; -infinity for silence or a recording too short to
    // hold one gating block (400 ms).
    double lufs = 0;
    // The highest true peak of any channel; -infinity for digital silence.
    double truePeakDb = 0;
};

// Measures a recording piece by piece: the frames go in as they come, in
// pieces of any size, and the result is the whole recording's.
class LoudnessMeter {
public:
    // Broken when the library refuses the channel count or the rate.
    LoudnessMeter(SampleCoding coding, int channels, unsigned long sampleRate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // Interleaved frames as a slot plays them; a trailing part of a frame is
    // ignored. False, and broken from then on, when the library fails.
    bool Add(const uint8_t* data, size_t bytes);
    // Nothing once broken.
    std::optional<Loudness> Result() const;
    bool Broken() const { return !state; }
    // Bytes of one interleaved frame.
    size_t FrameBytes() const { return frameBytes; }

private:
    // The library's own state, whose type its header keeps to itself.
    struct State;

    SampleCoding coding;
    int channels;
    size_t frameBytes;
    std::unique_ptr<State> state;
    std::vector<float> chunk;
};

// Measures interleaved frames as a slot plays them. Nothing when the library
// refuses the channel count or the rate, or runs out of memory.
std::optional<Loudness> MeasureLoudness(const uint8_t* data, size_t bytes, SampleCoding coding, int channels,
                                        unsigned long sampleRate);

// A gain never lifts a voice's true peak above this.
inline constexpr double kTruePeakCeilingDb = -1.0;

// The factor that brings `measured` to `targetLufs`, lowered so that the true
// peak stays at or under the ceiling; 1 for silence or a recording too short
// to measure.
float GainFor(const Loudness& measured, double targetLufs);

// The same in decibels, 0 where GainFor gives 1.
double GainDbFor(const Loudness& measured, double targetLufs);
