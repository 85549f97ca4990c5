#include "VoiceSet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kSmallest = 20 * 1024;
constexpr uint32_t kLargest = 2 * 1024 * 1024;

void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& b, uint32_t v)
{
    Put16(b, uint16_t(v));
    Put16(b, uint16_t(v >> 16));
}

void PutChunk(Bytes& b, const char* id, const Bytes& content)
{
    b.insert(b.end(), id, id + 4);
    Put32(b, uint32_t(content.size()));
    b.insert(b.end(), content.begin(), content.end());
    if (content.size() % 2)
        b.push_back(0);
}

Bytes FormatChunk(uint16_t channels, uint32_t rate, uint16_t bits)
{
    const uint16_t blockAlign = uint16_t(channels * bits / 8);
    const bool extensible = bits > 16;
    Bytes fmt;
    Put16(fmt, extensible ? 0xFFFE : 1);
    Put16(fmt, channels);
    Put32(fmt, rate);
    Put32(fmt, rate * blockAlign);
    Put16(fmt, blockAlign);
    Put16(fmt, bits);
    if (extensible) {
        Put16(fmt, 22);
        Put16(fmt, bits);
        Put32(fmt, channels == 2 ? 3 : 4);
        const uint8_t pcm[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), pcm, pcm + 16);
    }
    return fmt;
}

Bytes InfoList()
{
    Bytes list = {'I', 'N', 'F', 'O'};
    const char name[] = "Tallomir benchmark voice";
    PutChunk(list, "INAM", Bytes(name, name + sizeof name));
    const char software[] = "Lavf59.27.100";
    PutChunk(list, "ISFT", Bytes(software, software + sizeof software));
    return list;
}

void WriteAll(const std::string& path, const Bytes& header, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(header.data(), 1, header.size(), f);
    if (size)
        std::fwrite(data, 1, size, f);
    if (size % 2)
        std::fputc(0, f);
    std::fclose(f);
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
        const uint16_t bits = uint16_t(8 * (1 + i % 3));
        const uint16_t channels = uint16_t(1 + (i / 3) % 2);
        const uint32_t rate = rates[(i / 6) % 3];
        const uint32_t blockAlign = channels * bits / 8u;
        const uint32_t dataSize = uint32_t(std::exp(logSize(random))) / blockAlign * blockAlign;

        Bytes body = {'W', 'A', 'V', 'E'};
        PutChunk(body, "fmt ", FormatChunk(channels, rate, bits));
        if (bits > 16) {
            Bytes frames;
            Put32(frames, dataSize / blockAlign);
            PutChunk(body, "fact", frames);
        }
        if (i % 3 == 0)
            PutChunk(body, "LIST", InfoList());
        body.insert(body.end(), {'d', 'a', 't', 'a'});
        Put32(body, dataSize);
        Bytes header = {'R', 'I', 'F', 'F'};
        Put32(header, uint32_t(body.size() + dataSize + dataSize % 2));
        header.insert(header.end(), body.begin(), body.end());

        const std::string path = dir + "/voice-" + std::to_string(i) + ".wav";
        WriteAll(path, header, noise.data(), dataSize);
        voices.push_back({path, dataSize});
        totalBytes += header.size() + dataSize + dataSize % 2;
    }
}

std::string VoiceSet::MakeFiveUnknownChunks()
{
    const Bytes samples(1000, 0x80);
    Bytes body = {'W', 'A', 'V', 'E'};
    PutChunk(body, "bext", Bytes(602, ' '));
    PutChunk(body, "fmt ", FormatChunk(1, 22050, 16));
    PutChunk(body, "fact", Bytes{0xF4, 1, 0, 0});
    PutChunk(body, "PEAK", Bytes(24, 0));
    PutChunk(body, "LIST", InfoList());
    PutChunk(body, "junk", Bytes(27, 0));
    PutChunk(body, "data", samples);
    Bytes file = {'R', 'I', 'F', 'F'};
    Put32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    const std::string path = dir + "/five-unknown.wav";
    WriteAll(path, file, nullptr, 0);
    return path;
}
