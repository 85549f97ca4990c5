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

// One thing a person changed, the only one a save writes; the rest of the
// file stays as it is, whoever wrote it.
struct SettingsChange {
    enum class Key { Template, Device, Window, Waits };
    Key key;
    std::string waitsOf;  // for Waits: the template whose waits changed
};

// Each player keeps its settings after a line "folder=PATH" naming its
// folder; lines before the first such line count for every folder that does
// not set the same itself.
inline constexpr std::string_view kFolderKey = "folder";

// Reads the text for the player of `folder`: the header (after a UTF-8 mark,
// if any), then one setting a line; empty lines and lines starting with '#'
// are skipped, and so are keys of no meaning here. Nothing when the text is
// not such a file, with `problem` saying why. A malformed line costs only
// itself: the rest is read, and `problem` names the first such line.
std::optional<Settings> ParseSettings(std::string_view text, std::string_view folder, std::string& problem);

// The text with the change written into the folder's own lines, every other
// line kept as it stands. Nothing when the text is not a file of ours (an
// empty text is a new file).
std::optional<std::string> UpdateSettingsText(std::string_view text, std::string_view folder,
                                              const Settings& settings, const SettingsChange& change,
                                              std::string& problem);

// The settings file's place in the settings folder.
inline constexpr const char* kSettingsFileName = "settings.conf";

// Reads the file for the folder's player. A missing file is a first start:
// empty settings and no problem. An unreadable, foreign or later version's
// file, or anything but a regular file, gives empty settings and a problem
// that names the file; a file with bad lines gives the rest and a problem.
Settings LoadSettings(const std::filesystem::path& file, std::string_view folder, std::string& problem);

// Writes the change into the file, which is read again first so that what
// others saved meanwhile stays: through a symbolic link, under a lock, its
// folder made when missing. A file not of ours is left alone and the change
// is not saved.
bool SaveSettings(const std::filesystem::path& file, std::string_view folder, const Settings& settings,
                  const SettingsChange& change, std::string& problem);
