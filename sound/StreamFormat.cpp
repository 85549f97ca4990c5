#include "StreamFormat.h"

#include <portaudio.h>

StreamFormat StreamFormatOf(uint16_t formatTag, uint16_t subFormat, uint16_t bitsPerSample)
{
    const bool isFloat = formatTag == kWaveFormatFloat ||
                         (formatTag == kWaveFormatExtensible && subFormat == kWaveFormatFloat);
    switch (bitsPerSample) {
    case 8: return {paUInt8, 1, 0x80};
    case 16: return {paInt16, 2, 0};
    case 24: return {paInt24, 3, 0};
    case 32: return {isFloat ? paFloat32 : paInt32, 4, 0};
    default: return {};
    }
}
