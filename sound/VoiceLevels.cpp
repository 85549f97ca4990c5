#include "VoiceLevels.h"

#include "CacheFolder.h"
#include "LoudnessTarget.h"

#include <charconv>
#include <cmath>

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

VoiceLevels::VoiceLevels(std::filesystem::path cacheFile) : cache(std::move(cacheFile)) {}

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
    const FolderTarget own = ReadFolderTarget(file.parent_path());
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
            cache.Store(*key, *loudness);
    }
    const std::string head = cached ? "Loudness (cached): " : "Loudness: ";
    if (!loudness)
        return {1.0f, head + "cannot be measured, played unchanged\n"};
    if (!std::isfinite(loudness->lufs))
        return {1.0f, head + "silent or too short to measure, played unchanged\n"};

    const double gainDb = GainDbFor(*loudness, goal);
    const bool held = gainDb < goal - loudness->lufs;
    return {GainFor(*loudness, goal),
            head + Decibels(loudness->lufs) + " LUFS, true peak " + Decibels(loudness->truePeakDb) + " dBTP, gain " +
                Decibels(gainDb) + " dB (target " + TargetText(goal) + " LUFS" + (held ? ", held under -1 dBTP" : "") +
                ")\n"};
}
