#include "VoiceLevels.h"

#include "CacheFolder.h"
#include "LoudnessTarget.h"
#include "StreamFormat.h"
#include "WavSoundFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The voice's path as the system opens it: the text is UTF-8 on both systems.
std::filesystem::path PathOf(const std::string& utf8)
{
    try {
        return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
    } catch (const std::exception&) {
        return {};
    }
}

// The key of the file at path now; nothing when it cannot be read.
std::optional<LoudnessKey> KeyOfFile(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return std::nullopt;
    return LoudnessKeyOf(absolute);
}

// One decimal, whatever the locale; never "-0.0".
std::string Decibels(double value)
{
    if (value == -HUGE_VAL)
        return "-inf";
    value = std::round(value * 10) / 10;
    if (value == 0)
        value = 0;
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return std::string(text, r.ptr);
}

std::string TargetText(double lufs)
{
    // Whole targets as a person writes them; others with their decimal.
    if (lufs == std::round(lufs))
        return std::to_string(static_cast<int>(lufs));
    return Decibels(lufs);
}

}  // namespace

struct VoiceLevels::AheadFile {
    WavSoundFile wav;
    LoudnessKey key;
    std::unique_ptr<LoudnessMeter> meter;
    uint32_t bytesLeft = 0;
};

VoiceLevels::VoiceLevels(std::filesystem::path cacheFile) : cache(std::move(cacheFile)) {}

VoiceLevels::~VoiceLevels() { SaveAheadResults(); }

void VoiceLevels::SaveAheadResults()
{
    if (unsavedResults == 0)
        return;
    unsavedResults = 0;
    cache.Save();
}

void VoiceLevels::SetTarget(std::optional<double> lufs)
{
    target = lufs;
    if (!target) {
        aheadSlices.KillAll();
        // The file half measured comes first when loudness is on again.
        if (aheadFile) {
            aheadFile.reset();
            --aheadNext;
        }
        SaveAheadResults();
        return;
    }
    // Turned on after the template was chosen: its voices are due now.
    if (!MeasuringAhead() && aheadNext < aheadPaths.size())
        ArmSlice();
}

void VoiceLevels::MeasureAhead(std::vector<std::string> paths)
{
    StopMeasuringAhead();
    aheadPaths = std::move(paths);
    if (target)
        ArmSlice();
}

void VoiceLevels::StopMeasuringAhead()
{
    aheadSlices.KillAll();
    SaveAheadResults();
    aheadFile.reset();
    aheadPaths.clear();
    aheadNext = 0;
    // A template chosen, started or stopped reads its target file anew.
    folderTargets.clear();
    // The slices' buffer goes too: a program left running holds no more than it plays.
    aheadBytes = {};
}

void VoiceLevels::ArmSlice()
{
    // No delay: the window's own events and the voices' waits that fall due
    // run between two slices.
    aheadSlices.Set(0, [this] { MeasureSlice(); });
}

void VoiceLevels::MeasureSlice()
{
    size_t budget = kSliceSamples;
    int lookups = 0;
    while (budget > 0) {
        if (!aheadFile && !OpenNextAhead(lookups))
            break;
        if (aheadFile)
            MeasurePiece(budget);
    }
    if (aheadFile || aheadNext < aheadPaths.size()) {
        if (unsavedResults >= kResultsPerSave)
            SaveAheadResults();
        ArmSlice();
        return;
    }
    SaveAheadResults();
    aheadBytes = {};
}

bool VoiceLevels::OpenNextAhead(int& lookups)
{
    while (aheadNext < aheadPaths.size()) {
        if (lookups >= kLookupsPerSlice)
            return false;
        ++lookups;
        const std::string& path = aheadPaths[aheadNext++];
        const std::optional<LoudnessKey> key = KeyOfFile(PathOf(path));
        if (!key || cache.Find(*key))
            continue;
        auto file = std::make_unique<AheadFile>();
        // What will not open or play is left to its play to report.
        if (!file->wav.Open(path.c_str()) || file->wav.dataSize > file->wav.BytesAfterDataStart())
            continue;
        const StreamFormat format = StreamFormatOf(file->wav.formatTag, file->wav.subFormat, file->wav.bitsPerSample);
        if (format.bytesPerSample == 0 || file->wav.channels == 0)
            continue;
        file->meter = std::make_unique<LoudnessMeter>(format.coding, file->wav.channels, file->wav.sampleRate);
        if (file->meter->Broken())
            continue;
        file->key = *key;
        file->bytesLeft = file->wav.dataSize;
        aheadFile = std::move(file);
        return true;
    }
    return false;
}

void VoiceLevels::MeasurePiece(size_t& budget)
{
    AheadFile& file = *aheadFile;
    const size_t frameBytes = file.meter->FrameBytes();
    const size_t samplesPerFrame = file.wav.channels;
    // At least one frame, so that a file of many channels still moves on.
    const size_t frames = std::max<size_t>(1, budget / samplesPerFrame);
    const size_t want = std::min<size_t>(frames * frameBytes, file.bytesLeft);
    if (aheadBytes.size() < want)
        aheadBytes.resize(std::max(want, kSliceSamples * 4));
    const size_t got = want > 0 ? std::fread(aheadBytes.data(), 1, want, file.wav.GetFile()) : 0;
    file.meter->Add(aheadBytes.data(), got);
    file.bytesLeft -= static_cast<uint32_t>(got);
    budget -= std::min(budget, std::max<size_t>(1, got / frameBytes) * samplesPerFrame);
    if (got == want && file.bytesLeft > 0 && !file.meter->Broken())
        return;

    // The whole data chunk read, unchanged meanwhile: the result is the play's.
    const std::optional<Loudness> loudness = file.meter->Result();
    const bool whole = got == want && file.bytesLeft == 0;
    const std::optional<LoudnessKey> now = KeyOfFile(PathOf(file.key.path));
    if (whole && loudness && now && now->SameStamp(file.key)) {
        if (cache.Keep(file.key, *loudness))
            ++unsavedResults;
        ++measurements;
    }
    aheadFile.reset();
}

std::filesystem::path VoiceLevels::DefaultCacheFile()
{
    const std::filesystem::path folder = UserCacheFolder();
    if (folder.empty())
        return {};
    return folder / "tallomir" / "loudness.cache";
}

void VoiceLevels::SetVolume(double value)
{
    // NaN fails both tests and ends as 0.
    const double clamped = value >= 0 ? (value <= 1 ? value : 1) : 0;
    volume.store(static_cast<float>(clamped), std::memory_order_relaxed);
}

VoiceLevel VoiceLevels::LevelFor(const std::string& path, const SampleBuffer& samples, SampleCoding coding,
                                 int channels, unsigned long sampleRate)
{
    if (!target)
        return {};
    const std::filesystem::path file = PathOf(path);
    double goal = *target;
    const std::filesystem::path folder = file.parent_path();
    auto known = folderTargets.find(folder);
    if (known == folderTargets.end())
        known = folderTargets.emplace(folder, ReadFolderTarget(folder)).first;
    const FolderTarget& own = known->second;
    if (own.kind == FolderTarget::Kind::Bad)
        return {1.0f, "Loudness: " + own.problem + ", played unchanged\n"};
    if (own.kind == FolderTarget::Kind::Target)
        goal = own.lufs;

    const std::optional<LoudnessKey> key = KeyOfFile(file);
    std::optional<Loudness> loudness = key ? cache.Find(*key) : std::nullopt;
    const bool cached = loudness.has_value();
    if (!loudness) {
        loudness = MeasureLoudness(samples.Data(), static_cast<size_t>(samples.Count()), coding, channels,
                                   sampleRate);
        ++measurements;
        if (loudness && key)
            if (cache.Store(*key, *loudness))
                unsavedResults = 0;
    }
    const std::string head = cached ? "Loudness (cached): " : "Loudness: ";
    if (!loudness)
        return {1.0f, head + "cannot be measured, played unchanged\n"};
    if (!std::isfinite(loudness->lufs))
        return {1.0f, head + "silent or too short to measure, played unchanged\n"};

    double gainDb = GainDbFor(*loudness, goal);
    float gain = GainFor(*loudness, goal);
    // A figure can be wrong (a cache fooled, a file changed while measured):
    // the samples in hand have the last word on the ceiling.
    const float bound = CeilingGain(SamplePeak(samples.Data(), static_cast<size_t>(samples.Count()), coding), coding,
                                    kTruePeakCeilingDb);
    if (bound < gain) {
        gain = bound;
        gainDb = 20.0 * std::log10(static_cast<double>(bound));
    }
    const bool held = gainDb < goal - loudness->lufs;
    return {gain,
            head + Decibels(loudness->lufs) + " LUFS, true peak " + Decibels(loudness->truePeakDb) + " dBTP, gain " +
                Decibels(gainDb) + " dB (target " + TargetText(goal) + " LUFS" + (held ? ", held under -1 dBTP" : "") +
                ")\n"};
}
