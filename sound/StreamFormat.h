#pragma once
// The PortAudio sample format a WAV file's frames are played in, unchanged.

#include "Gain.h"

#include <cstdint>

struct StreamFormat {
    // All bits set: a format PortAudio refuses, so the stream cannot open.
    static constexpr unsigned long kNone = 0xFFFFFFFFul;

    unsigned long sampleFormat = kNone;
    int bytesPerSample = 0;
    // The byte that fills silence: unsigned 8-bit samples are silent at 0x80,
    // where a 0 would be full-scale negative.
    uint8_t silence = 0;
    SampleCoding coding = SampleCoding::UInt8;
};

// The format tags that matter here: plain integer PCM, IEEE float, and the
// extensible form whose real format sits in the sub-format of the fmt chunk.
inline constexpr uint16_t kWaveFormatPcm = 1;
inline constexpr uint16_t kWaveFormatFloat = 3;
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// 8, 16, 24 and 32 bits are integers (8 unsigned); 32 bits are floats when the
// format, or the extensible sub-format, says IEEE float. Anything else: none.
StreamFormat StreamFormatOf(uint16_t formatTag, uint16_t subFormat, uint16_t bitsPerSample);
