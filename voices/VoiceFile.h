#pragma once
// The catalogue of a voice folder: one entry per file directly inside it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VoiceFile {
    std::string name;  // as listed, without the folder
    int32_t once = 0;  // 0 ordinary, 1 once-file not yet played, 2 once-file used
};

// Values of VoiceFile::once.
inline constexpr int32_t kOrdinaryVoice = 0;
inline constexpr int32_t kOnceUnplayed = 1;
inline constexpr int32_t kOnceUsed = 2;

// A file whose name starts with these bytes plays at most once per scan.
inline constexpr std::string_view kOncePrefix = "once-";

bool IsOnceName(std::string_view name);

// Rebuilds list from the files in folder (a path ending in "/"). Shows
// "Can't get dir contents: " + folder and leaves list empty when the folder
// cannot be listed; a report, when given, takes that text instead of a box.
bool ScanVoiceFolder(const std::string& folder, std::vector<VoiceFile>& list,
                     const std::function<void(const std::string& text)>& report = {});
