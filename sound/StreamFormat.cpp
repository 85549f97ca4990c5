#include "StreamFormat.h"

#include "ChunkWalker.h"

#include <portaudio.h>

StreamFormat StreamFormatOf(uint16_t formatTag, uint16_t subFormat, uint16_t bitsPerSample)
{
    const bool isFloat = formatTag == kWaveFormatFloat ||
                         (formatTag == kWaveFormatExtensible && subFormat == kWaveFormatFloat);
    switch (bitsPerSample) {
    case 8: return {paUInt8, 1};
    case 16: return {paInt16, 2};
    case 24: return {paInt24, 3};
    case 32: return {isFloat ? paFloat32 : paInt32, 4};
    default: return {};
    }
}

uint16_t ReadExtensibleSubFormat(const std::string& path)
{
    // cbSize (2 bytes), valid bits (2), channel mask (4), then the GUID.
    constexpr uint32_t kSubFormatOffset = 24;
    constexpr uint32_t kNeeded = kSubFormatOffset + 2;

    ChunkWalker walker(path.c_str());
    if (!walker.GetFile() || !walker.FindChunk("fmt ") || walker.TopChunkSize() < kNeeded)
        return 0;
    unsigned char head[kNeeded];
    if (std::fread(head, kNeeded, 1, walker.GetFile()) != 1)
        return 0;
    return static_cast<uint16_t>(head[kSubFormatOffset] | head[kSubFormatOffset + 1] << 8);
}
