#pragma once
// The level each voice plays at: the loudness target (off unless asked), the
// master volume, and for each voice as it is loaded its gain and the log line
// that says why.

#include "Gain.h"
#include "LoudnessCache.h"
#include "SampleBuffer.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

struct VoiceLevel {
    float gain = 1.0f;    // 1: the file's own level
    std::string logLine;  // empty while loudness is off
};

class VoiceLevels {
public:
    // Results kept in cacheFile; an empty name keeps them for this run only.
    explicit VoiceLevels(std::filesystem::path cacheFile);
    // The user's cache folder, tallomir/loudness.cache in it; empty when the
    // system names no cache folder.
    static std::filesystem::path DefaultCacheFile();

    // GUI thread. The target of every template without a target file of its
    // own; nothing turns loudness off. For the command line now and, once the
    // program keeps settings, for the setting.
    void SetTarget(std::optional<double> lufs) { target = lufs; }
    std::optional<double> Target() const { return target; }

    // Any thread. The master volume, clamped to 0..1; it scales every voice as
    // it plays, on top of its own gain.
    void SetVolume(double volume);
    float Volume() const { return volume.load(std::memory_order_relaxed); }

    // GUI thread, once a voice's samples are in memory: its gain from the
    // template's target or the program's (measured, or found in the cache).
    VoiceLevel LevelFor(const std::string& path, const SampleBuffer& samples, SampleCoding coding, int channels,
                        unsigned long sampleRate);

    // How many recordings have been measured, as opposed to found in the cache.
    int Measurements() const { return measurements; }

private:
    std::optional<double> target;
    std::atomic<float> volume{1.0f};
    LoudnessCache cache;
    int measurements = 0;
};
