#pragma once
// Builds RIFF/WAVE files byte by byte for tests and benchmarks: well-formed
// ones and every kind of broken one, by overriding a size or leaving a chunk out.

#include <cstdint>
#include <string>
#include <vector>

namespace wavbuilder {

using Bytes = std::vector<uint8_t>;

Bytes Le16(uint16_t value);
Bytes Le32(uint32_t value);
// Joins pieces in order.
Bytes Cat(const std::vector<Bytes>& pieces);

// A chunk: id, size of content, content, and the pad byte when the size is odd.
Bytes Chunk(const char* id, const Bytes& content);
// A copy of a chunk (or RIFF file) with its size field replaced; the bytes stay as they are.
Bytes WithSize(Bytes chunk, uint32_t size);
// "RIFF"/"LIST"-style container: id, size (form type + children), form type, children.
Bytes Riff(const char* id, const char* form, const std::vector<Bytes>& chunks);
Bytes List(const char* listType, const std::vector<Bytes>& chunks);

// A 16-byte format chunk; byteRate and blockAlign are derived unless given.
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);
Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t byteRate, uint16_t blockAlign,
          uint16_t bits);
// A 40-byte WAVE_FORMAT_EXTENSIBLE chunk (tag 0xFFFE) whose sub-format is
// the given tag: 1 PCM, 3 float.
Bytes FmtExtensible(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat = 1);
Bytes Data(const Bytes& samples);

// A canonical file: RIFF, WAVE, 16-byte fmt, data.
Bytes PcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples);
// n bytes counting up from seed, wrapping at 256: easy to tell apart from padding.
Bytes Ramp(size_t n, uint8_t seed = 1);

bool WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

}  // namespace wavbuilder
