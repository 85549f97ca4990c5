#pragma once
// Realistic voice files for the benchmarks, written into a temporary folder
// that is removed with the object.

#include <cstdint>
#include <string>
#include <vector>

class VoiceSet {
public:
    struct Voice {
        std::string path;
        uint32_t dataSize;
    };

    VoiceSet();
    ~VoiceSet();
    VoiceSet(const VoiceSet&) = delete;
    VoiceSet& operator=(const VoiceSet&) = delete;

    // A few hundred files of 20 KB to 2 MB (log-uniform), 8-, 16- and 24-bit
    // (24-bit as sox writes it: extensible, with a fact chunk), mono and
    // stereo, every third one with a LIST INFO chunk before its data.
    void MakeVoices(int count);
    // One file whose data chunk comes after five chunks a reader must skip.
    std::string MakeFiveUnknownChunks();

    const std::vector<Voice>& Voices() const { return voices; }
    uint64_t TotalBytes() const { return totalBytes; }

private:
    std::string dir;
    std::vector<Voice> voices;
    uint64_t totalBytes = 0;
};
