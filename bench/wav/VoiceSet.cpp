/*
 * Builds WAV files in memory and writes them into a folder that the constructor creates and the
 * destructor deletes, so a path handed out is good only while the object lives. MakeVoices records
 * each file's path and data size and adds to the total; MakeFiveUnknownChunks just returns its
 * path. Failure to create the folder or write a file throws std::runtime_error.
 */
#include "VoiceSet.h"

#include "WavBuilder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

using namespace wavbuilder;

constexpr uint32_t kSmallest = 20 * 1024;
constexpr uint32_t kLargest = 2 * 1024 * 1024;

// As sox writes them: 24-bit files extensible.
Bytes FormatChunk(uint16_t channels, uint32_t rate, uint16_t bits)
{
    return bits > 16 ? FmtExtensible(channels, rate, bits) : Fmt(1, channels, rate, bits);
}

Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text) + 1);
}

Bytes InfoList()
{
    return List("INFO", {Chunk("INAM", Text("Tallomir benchmark voice")), Chunk("ISFT", Text("Lavf59.27.100"))});
}

void Write(const std::string& path, const Bytes& file)
{
    if (!WriteFile(path, file))
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

VoiceSet::VoiceSet()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tallomir-bench-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create " + pattern);
    dir = pattern;
}

VoiceSet::~VoiceSet()
{
    // With an error_code, a failed removal is dropped instead of thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void VoiceSet::MakeVoices(int count)
{
    std::mt19937 random(20240601);
    Bytes noise(kLargest);
    for (uint8_t& b : noise)
        b = uint8_t(random());
    const uint32_t rates[] = {22050, 44100, 48000};
    std::uniform_real_distribution<double> logSize(std::log(double(kSmallest)), std::log(double(kLargest)));
    for (int i = 0; i < count; ++i) {
        // Width changes with every file, channels every three, rate every six, so 18 files cover
        // all combinations: i = 10 gives 16 bits, stereo, 44100 Hz.
        const uint16_t bits = uint16_t(8 * (1 + i % 3));
        const uint16_t channels = uint16_t(1 + (i / 3) % 2);
        const uint32_t rate = rates[(i / 6) % 3];
        const uint32_t blockAlign = channels * bits / 8u;
        // Rounded down to whole frames: 100000 bytes of 24-bit stereo (blockAlign 6) become 99996.
        const uint32_t dataSize = uint32_t(std::exp(logSize(random))) / blockAlign * blockAlign;

        std::vector<Bytes> chunks = {FormatChunk(channels, rate, bits)};
        if (bits > 16)
            chunks.push_back(Chunk("fact", Le32(dataSize / blockAlign)));
        // The width follows i % 3 too, so these are the 8-bit files, and none has both a LIST and
        // a fact chunk.
        if (i % 3 == 0)
            chunks.push_back(InfoList());
        chunks.push_back(Data(Bytes(noise.begin(), noise.begin() + dataSize)));
        const Bytes file = Riff("RIFF", "WAVE", chunks);

        const std::string path = dir + "/voice-" + std::to_string(i) + ".wav";
        Write(path, file);
        voices.push_back({path, dataSize});
        totalBytes += file.size();
    }
}

std::string VoiceSet::MakeFiveUnknownChunks()
{
    // The fact chunk holds 0xF4 + 256 = 500, the frame count of 1000 data bytes in 16-bit mono.
    const Bytes file = Riff("RIFF", "WAVE", {Chunk("bext", Bytes(602, ' ')), Fmt(1, 1, 22050, 16),
                                             Chunk("fact", Bytes{0xF4, 1, 0, 0}), Chunk("PEAK", Bytes(24, 0)),
                                             InfoList(), Chunk("junk", Bytes(27, 0)), Data(Bytes(1000, 0x80))});
    const std::string path = dir + "/five-unknown.wav";
    Write(path, file);
    return path;
}
