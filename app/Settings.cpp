#include "Settings.h"

#include "UserFolders.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Beyond any screen's pixels: a larger window side or offset is not a place.
constexpr int kMaxSide = 100000;

// A name may hold any byte but a line break: "\\", "\n" and "\r" stand for them.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::optional<std::string> Unescaped(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        if (text[i] == '\\')
            out += '\\';
        else if (text[i] == 'n')
            out += '\n';
        else if (text[i] == 'r')
            out += '\r';
        else
            return std::nullopt;
    }
    return out;
}

// Plain decimal digits with an optional minus, nothing around them, within int.
std::optional<int> Number(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text[0] == '+' || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Splits at each single space, count parts at most (the last keeps the rest).
std::vector<std::string_view> Fields(std::string_view text, size_t count)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < count) {
        const size_t space = text.find(' ');
        if (space == std::string_view::npos)
            break;
        parts.push_back(text.substr(0, space));
        text.remove_prefix(space + 1);
    }
    parts.push_back(text);
    return parts;
}

// One line of the file into settings; false when it is malformed.
bool ReadLine(std::string_view line, Settings& settings, std::string& problem)
{
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        problem = "a line without '='";
        return false;
    }
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (key == "template" || key == "device") {
        std::optional<std::string> name = Unescaped(value);
        if (!name || name->empty()) {
            problem = "a bad " + std::string(key) + " name";
            return false;
        }
        (key == "template" ? settings.templateName : settings.device) = std::move(*name);
        return true;
    }
    if (key == "loudness") {
        // Judged where it is used: a bad figure turns loudness off, not the file.
        std::optional<std::string> text = Unescaped(value);
        if (!text) {
            problem = "a bad loudness";
            return false;
        }
        settings.loudness = std::move(*text);
        return true;
    }
    if (key == "waits") {
        // "waits=MIN MAX TEMPLATE": the name last, as it may hold spaces.
        const std::vector<std::string_view> parts = Fields(value, 3);
        const std::optional<int> minSec = parts.size() == 3 ? Number(parts[0]) : std::nullopt;
        const std::optional<int> maxSec = parts.size() == 3 ? Number(parts[1]) : std::nullopt;
        std::optional<std::string> name = parts.size() == 3 ? Unescaped(parts[2]) : std::nullopt;
        if (!minSec || !maxSec || !name || name->empty()) {
            problem = "bad waits";
            return false;
        }
        settings.waits[*name] = {*minSec, *maxSec};
        return true;
    }
    if (key == "window") {
        // "window=LEFT TOP WIDTH HEIGHT"
        const std::vector<std::string_view> parts = Fields(value, 4);
        std::optional<int> n[4];
        for (size_t i = 0; i < parts.size() && parts.size() == 4; ++i)
            n[i] = Number(parts[i]);
        if (!n[0] || !n[1] || !n[2] || !n[3] || *n[2] <= 0 || *n[3] <= 0 || *n[2] > kMaxSide || *n[3] > kMaxSide ||
            std::abs(*n[0]) > kMaxSide || std::abs(*n[1]) > kMaxSide) {
            problem = "a bad window place";
            return false;
        }
        settings.placement = Rect{*n[0], *n[1], *n[0] + *n[2], *n[1] + *n[3]};
        return true;
    }
    return true;
}

} // namespace

std::string FormatSettings(const Settings& settings)
{
    std::string text = std::string(kSettingsHeader) + "\n";
    if (settings.templateName)
        text += "template=" + Escaped(*settings.templateName) + "\n";
    if (settings.device)
        text += "device=" + Escaped(*settings.device) + "\n";
    if (const std::optional<Rect>& r = settings.placement)
        text += "window=" + std::to_string(r->left) + " " + std::to_string(r->top) + " " +
                std::to_string(r->Width()) + " " + std::to_string(r->Height()) + "\n";
    if (settings.loudness)
        text += "loudness=" + Escaped(*settings.loudness) + "\n";
    for (const auto& [name, waits] : settings.waits)
        text += "waits=" + std::to_string(waits.minSec) + " " + std::to_string(waits.maxSec) + " " + Escaped(name) +
                "\n";
    return text;
}

std::optional<Settings> ParseSettings(std::string_view text, std::string& problem)
{
    if (text.size() > kMaxSettingsBytes) {
        problem = "larger than a settings file can be";
        return std::nullopt;
    }
    Settings settings;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Edited on Windows, a line may end in a carriage return.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (first) {
            if (line != kSettingsHeader) {
                problem = line.starts_with("tallomir-settings ") ? "written by another version of the program"
                                                                   : "not a settings file of this program";
                return std::nullopt;
            }
            first = false;
            continue;
        }
        if (line.empty() || line.starts_with('#'))
            continue;
        if (!ReadLine(line, settings, problem))
            return std::nullopt;
    }
    if (first) {
        problem = "an empty file";
        return std::nullopt;
    }
    return settings;
}

Settings LoadSettings(const fs::path& file, std::string& problem)
{
    std::error_code error;
    if (!fs::exists(file, error) && !error)
        return {};
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) {
        // One byte more than the limit is enough to know it is too large.
        text.resize(kMaxSettingsBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
    }
    if (!in && !in.eof()) {
        problem = "Can't read the settings file " + PathText(file) + ", starting from the first values";
        return {};
    }
    std::string why;
    std::optional<Settings> settings = ParseSettings(text, why);
    if (!settings) {
        problem = "Settings file " + PathText(file) + " not used (" + why + "), starting from the first values";
        return {};
    }
    return *settings;
}

bool SaveSettings(const fs::path& file, const Settings& settings, std::string& problem)
{
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    std::string reason;
    if (ReplaceFileContents(file, FormatSettings(settings), reason))
        return true;
    problem = "Can't save the settings in " + PathText(file) + ": " + reason;
    return false;
}
