#pragma once
// Loading a voice file into a slot: opening it as a WAV file and reading its
// whole data chunk into the slot's samples, telling the user when either fails.

#include "SampleBuffer.h"
#include "WavSoundFile.h"

#include <cstdio>
#include <functional>
#include <string>

// Where the user learns why a voice cannot play: empty, a message box; a
// program left to itself writes the text to its log instead.
using FailureReport = std::function<void(const std::string& text)>;
void ReportFailure(const FailureReport& report, const std::string& text);

// False after reporting "Can't open sound file:" with the path on its own line.
bool OpenVoiceFile(WavSoundFile& file, const std::string& path, const FailureReport& report = {});

// Reads exactly file.dataSize bytes (never the pad byte) into samples with one
// read: into the storage samples holds when it is large enough, else into one
// allocation of that size. False, samples empty, after reporting
// "Can't read sound file: " and the path.
bool ReadSampleData(WavSoundFile& file, const std::string& path, SampleBuffer& samples,
                    const FailureReport& report = {});

// ReadSampleData without the message box: toolkit-free, so the fuzz target and
// the benchmarks run the very read the program does.
inline bool ReadSampleBytes(WavSoundFile& file, SampleBuffer& samples)
{
    const uint32_t n = file.dataSize;
    // Refuse a chunk the file cannot hold before allocating its claimed size.
    if (!file.GetFile() || n > SampleBuffer::kMaxBytes || n > file.BytesAfterDataStart()) {
        samples.Release();
        return false;
    }
    if (!samples.Allocate(n))
        return false;
    if (n > 0 && std::fread(samples.Data(), 1, n, file.GetFile()) != n) {
        samples.Release();
        return false;
    }
    return true;
}
