#pragma once
// The level each voice plays at: the loudness target (off unless asked), the
// master volume, and for each voice as it is loaded its gain and the log line
// that says why.

#include "Gain.h"
#include "Loudness.h"
#include "LoudnessCache.h"
#include "LoudnessTarget.h"
#include "SampleBuffer.h"
#include "TimerQueue.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WavSoundFile;

struct VoiceLevel {
    float gain = 1.0f;    // 1: the file's own level
    std::string logLine;  // empty while loudness is off
};

class VoiceLevels {
public:
    // Results kept in cacheFile; an empty name keeps them for this run only.
    explicit VoiceLevels(std::filesystem::path cacheFile);
    ~VoiceLevels();
    VoiceLevels(const VoiceLevels&) = delete;
    VoiceLevels& operator=(const VoiceLevels&) = delete;
    // The user's cache folder, tallomir/loudness.cache in it; empty when the
    // system names no cache folder.
    static std::filesystem::path DefaultCacheFile();

    // GUI thread. The target of every template without a target file of its
    // own; nothing turns loudness off (and drops the measuring ahead). From
    // the command line or the settings file.
    void SetTarget(std::optional<double> lufs);
    std::optional<double> Target() const { return target; }

    // Any thread. The master volume, clamped to 0..1; it scales every voice as
    // it plays, on top of its own gain.
    void SetVolume(double volume);
    float Volume() const { return volume.load(std::memory_order_relaxed); }

    // GUI thread, once a voice's samples are in memory: its gain from the
    // template's target or the program's (measured, or found in the cache).
    // A template's target file is read at its first voice after the
    // template was chosen, started or stopped, not at every voice.
    VoiceLevel LevelFor(const std::string& path, const SampleBuffer& samples, SampleCoding coding, int channels,
                        unsigned long sampleRate);

    // GUI thread. The voices of the chosen template, measured ahead while
    // loudness is on: a slice at a time on the timer queue, each of at most
    // kSliceSamples samples, the results into the cache, so that a voice's
    // first play does not stall the window. A new list drops the old one's
    // slices; a voice drawn before its turn is measured when it plays.
    void MeasureAhead(std::vector<std::string> paths);
    // GUI thread. Drops the slices still pending (the list is forgotten).
    void StopMeasuringAhead();
    bool MeasuringAhead() const { return aheadSlices.Pending() > 0; }

    // How many recordings have been measured, as opposed to found in the cache.
    int Measurements() const { return measurements; }

    // Samples measured in one slice: about 0.2 s of stereo audio at 44.1 kHz,
    // a millisecond or so of work.
    static constexpr size_t kSliceSamples = 16384;
    // Files looked up (one status each) in one slice before it yields.
    static constexpr int kLookupsPerSlice = 32;
    // Results measured ahead are written to the cache file this many at a
    // time (and when the list ends or stops): the file is written whole, and
    // a large one once per voice would hold the window up.
    static constexpr int kResultsPerSave = 16;

private:
    // The file being measured ahead, open between slices.
    struct AheadFile;

    void ArmSlice();
    void MeasureSlice();
    // Opens the next file of the list that the cache does not know; false
    // when the lookups of this slice are spent or the list is done.
    bool OpenNextAhead(int& lookups);
    // The part of the current file's data that fits the slice's budget.
    void MeasurePiece(size_t& budget);
    void SaveAheadResults();

    std::optional<double> target;
    std::atomic<float> volume{1.0f};
    LoudnessCache cache;
    int measurements = 0;
    // What each template folder's target file said, by folder.
    std::map<std::filesystem::path, FolderTarget> folderTargets;

    std::vector<std::string> aheadPaths;
    size_t aheadNext = 0;
    std::unique_ptr<AheadFile> aheadFile;
    std::vector<uint8_t> aheadBytes;
    int unsavedResults = 0;
    TimerGroup aheadSlices;
};
