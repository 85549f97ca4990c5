/*
 * Maps a WAV header's fields to a playable sample layout, with the bit depth choosing the case.
 */
#include "StreamFormat.h"

#include <portaudio.h>

StreamFormat StreamFormatOf(uint16_t formatTag, uint16_t subFormat, uint16_t bitsPerSample)
{
    const bool isFloat = formatTag == kWaveFormatFloat ||
                         (formatTag == kWaveFormatExtensible && subFormat == kWaveFormatFloat);
    switch (bitsPerSample) {
    case 8: return {paUInt8, 1, 0x80, SampleCoding::UInt8};
    case 16: return {paInt16, 2, 0, SampleCoding::Int16};
    case 24: return {paInt24, 3, 0, SampleCoding::Int24};
    case 32:
        if (isFloat)
            return {paFloat32, 4, 0, SampleCoding::Float32};
        return {paInt32, 4, 0, SampleCoding::Int32};
    // A depth such as 12 leaves bytesPerSample at 0, which OpenNextAhead takes as its cue to skip
    // the file.
    default: return {};
    }
}
