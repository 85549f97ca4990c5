#pragma once
// Loudness targets as a person writes them: on the command line and in a
// template folder's own small text file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file in a template folder that holds the folder's own target.
inline constexpr const char* kTargetFileName = "loudness.txt";

// Targets outside this range are refused: below it lies the measurement's own
// absolute gate, above it digital full scale.
inline constexpr double kLowestTargetLufs = -70.0;
inline constexpr double kHighestTargetLufs = 0.0;

// A decimal number of LUFS within the range, such as "-23" or "-18.5",
// optionally followed by "LUFS" (any case); blanks and line ends around it
// are fine. Nothing for anything else.
std::optional<double> ParseTargetLufs(std::string_view text);

// What a template folder says about its target.
struct FolderTarget {
    enum class Kind { None, Target, Bad };
    Kind kind = Kind::None;
    double lufs = 0;       // Kind::Target
    std::string problem;   // Kind::Bad: what is wrong, for the log
};

// Reads kTargetFileName in folder.
FolderTarget ReadFolderTarget(const std::filesystem::path& folder);
