/*
 * Builds files from the inside out: Le16 and Le32 make the fields, Cat joins them, Chunk and Riff
 * put an id and a size in front, and PcmWav nests these into a whole file. Sizes are computed from
 * the content, so a wrong one has to be put in afterwards with WithSize.
 */
#include "WavBuilder.h"

#include "Utf8Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace wavbuilder {

namespace {

constexpr uint16_t kExtensibleTag = 0xFFFE;
constexpr uint16_t kExtensionSize = 22;

// Copies exactly four characters and no terminator, so a shorter id must be padded with spaces, as
// in "fmt ".
Bytes Id(const char* id)
{
    return Bytes(id, id + 4);
}

}  // namespace

Bytes Le16(uint16_t value)
{
    // Low byte first whatever the host's byte order: 0x1234 becomes 34 12.
    return {uint8_t(value), uint8_t(value >> 8)};
}

Bytes Le32(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

Bytes Cat(const std::vector<Bytes>& pieces)
{
    Bytes out;
    for (const Bytes& piece : pieces)
        out.insert(out.end(), piece.begin(), piece.end());
    return out;
}

Bytes Chunk(const char* id, const Bytes& content)
{
    // The size leaves the pad byte out: 3 bytes of content give size 3 in a chunk of 12 bytes.
    Bytes out = Cat({Id(id), Le32(uint32_t(content.size())), content});
    if (content.size() % 2)
        out.push_back(0);
    return out;
}

Bytes WithSize(Bytes chunk, uint32_t size)
{
    const Bytes field = Le32(size);
    // The size field follows the four id bytes, so chunk must hold at least 8 bytes.
    std::copy(field.begin(), field.end(), chunk.begin() + 4);
    return chunk;
}

Bytes Riff(const char* id, const char* form, const std::vector<Bytes>& chunks)
{
    const Bytes children = Cat(chunks);
    return Cat({Id(id), Le32(uint32_t(4 + children.size())), Id(form), children});
}

Bytes List(const char* listType, const std::vector<Bytes>& chunks)
{
    return Riff("LIST", listType, chunks);
}

Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits)
{
    // Bits round up to whole bytes per sample: 12 bits in 2 channels give 2 * 2 = 4 bytes a frame.
    const uint16_t blockAlign = uint16_t(channels * ((bits + 7) / 8));
    return Fmt(tag, channels, rate, rate * blockAlign, blockAlign, bits);
}

Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byteRate, uint16_t blockAlign,
          uint16_t bits)
{
    return Chunk("fmt ", Cat({Le16(tag), Le16(channels), Le32(rate), Le32(byteRate), Le16(blockAlign),
                              Le16(bits)}));
}

Bytes FmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat)
{
    const uint16_t blockAlign = uint16_t(channels * ((bits + 7) / 8));
    // The sub-format GUID is the format tag followed by
    // -0000-0010-8000-00AA00389B71 (KSDATAFORMAT_SUBTYPE_PCM for tag 1).
    const Bytes guidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                            0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // bits goes in twice, as container size and as valid bits. The speaker mask is 3 (front left
    // and right) for stereo, otherwise 4 (front centre).
    return Chunk("fmt ", Cat({Le16(kExtensibleTag), Le16(channels), Le32(rate), Le32(rate * blockAlign),
                              Le16(blockAlign), Le16(bits), Le16(kExtensionSize), Le16(bits),
                              Le32(channels == 2 ? 3 : 4), Le16(subFormat), guidTail}));
}

Bytes Data(const Bytes& samples)
{
    return Chunk("data", samples);
}

Bytes PcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples)
{
    return Riff("RIFF", "WAVE", {Fmt(1, channels, rate, bits), Data(samples)});
}

Bytes Ramp(size_t n, uint8_t seed)
{
    Bytes out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(seed + i);
    return out;
}

bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing before the check lets a write that fails late, like a failed open, return false.
    return bool(out.flush());
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(Utf8Path(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace wavbuilder
