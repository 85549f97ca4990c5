#pragma once
// A recording's loudness the standard way (EBU R128 / ITU-R BS.1770, through
// libebur128), and the gain that brings it to a target under a true-peak ceiling.

#include "Gain.h"

#include <cstddef>
#include <cstdint>
#include <optional>

struct Loudness {
    // Integrated loudness; -infinity for silence or a recording too short to
    // hold one gating block (400 ms).
    double lufs = 0;
    // The highest true peak of any channel; -infinity for digital silence.
    double truePeakDb = 0;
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
