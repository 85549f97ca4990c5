#pragma once
// What a person set, kept between runs: the waits of each template, the
// template, the output device by name, the window's place and the loudness
// target, as a small text file of key=value lines.

#include "Geometry.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct Waits {
    int minSec = 0;
    int maxSec = 0;
    bool operator==(const Waits&) const = default;
};

struct Settings {
    std::map<std::string, Waits> waits;  // by template folder
    std::optional<std::string> templateName;
    std::optional<std::string> device;
    std::optional<Rect> placement;
    // As the person wrote it: "off", or a target such as "-23"; read when
    // the program starts, kept as it stands by every save.
    std::optional<std::string> loudness;
    bool operator==(const Settings&) const = default;
};

// The file's first line names the program and the format's version; a file
// without it is another program's, and a later version is not read either.
inline constexpr std::string_view kSettingsHeader = "tallomir-settings 1";
// Larger than any file this program writes by far; a larger one is not read.
inline constexpr size_t kMaxSettingsBytes = 64 * 1024;

std::string FormatSettings(const Settings& settings);

// Reads the text as FormatSettings writes it: the header, then one setting
// a line; empty lines and lines starting with '#' are skipped, and so are keys
// of no meaning here. Nothing when the text is not such a file; `problem`
// then says why.
std::optional<Settings> ParseSettings(std::string_view text, std::string& problem);

// The settings file's place in the settings folder.
inline constexpr const char* kSettingsFileName = "settings.conf";

// Reads the file. A missing file is a first start: empty settings and no
// problem. An unreadable, corrupt or foreign one gives empty settings and a
// problem that names the file.
Settings LoadSettings(const std::filesystem::path& file, std::string& problem);

// Writes the file whole, making its folder when missing.
bool SaveSettings(const std::filesystem::path& file, const Settings& settings, std::string& problem);
