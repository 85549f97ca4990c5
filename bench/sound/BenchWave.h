/*
 * Builds the whole WAV image in memory, a 44-byte header and then the samples as given, and writes
 * it in one go. The header's numbers go through PutLe, so the file is little-endian on any host.
 */
#pragma once
// Writes a canonical integer-PCM WAV file for the sound benchmarks.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace benchwave {

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    // Lowest byte first: 44100 (0xAC44) in 4 bytes becomes 44 AC 00 00.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline bool Write(const std::string& path, uint16_t channels, uint32_t rate, uint16_t bits,
                  const std::vector<uint8_t>& data)
{
    const uint16_t frameBytes = static_cast<uint16_t>(channels * bits / 8);
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own 8-byte chunk header: 44 - 8 = 36, plus the samples.
    PutLe(file, static_cast<uint32_t>(36 + data.size()), 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(file, 16, 4);
    PutLe(file, 1, 2);
    PutLe(file, channels, 2);
    PutLe(file, rate, 4);
    PutLe(file, rate * frameBytes, 4);
    PutLe(file, frameBytes, 2);
    PutLe(file, bits, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLe(file, static_cast<uint32_t>(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A failed open also comes out as false here, as writing to a failed stream does nothing.
    return static_cast<bool>(out);
}

}  // namespace benchwave
