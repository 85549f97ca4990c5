#include "Settings.h"

#include "RegularFile.h"
#include "UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <charconv>
#include <cstdlib>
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
bool ReadLine(std::string_view key, std::string_view value, Settings& settings, std::string& problem)
{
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

// A folder's name as the file holds it is compared as the system compares names.
bool SameFolder(std::string_view a, std::string_view b)
{
#ifdef _WIN32
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
#else
    return a == b;
#endif
}

// Editors on Windows may put this before the first line.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The file cut into lines, each without its line feed (a carriage return
// before it stays part of the line and is written back as it was).
struct Lines {
    std::vector<std::string> lines;
    std::string lineEnd = "\n";  // as the header's, for lines added
};

// The text's lines when its first one is our header; else nothing and why.
std::optional<Lines> OurLines(std::string_view text, std::string& problem)
{
    if (text.size() > kMaxSettingsBytes) {
        problem = "larger than a settings file can be";
        return std::nullopt;
    }
    Lines result;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        result.lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    if (result.lines.empty()) {
        problem = "an empty file";
        return std::nullopt;
    }
    std::string_view header = result.lines[0];
    if (header.starts_with(kUtf8Mark))
        header.remove_prefix(kUtf8Mark.size());
    if (header.ends_with('\r')) {
        header.remove_suffix(1);
        result.lineEnd = "\r\n";
    }
    if (header != kSettingsHeader) {
        problem = header.starts_with("tallomir-settings ") ? "written by another version of the program"
                                                           : "not a settings file of this program";
        return std::nullopt;
    }
    return result;
}

// A setting's line split at its first '='; nothing for a blank or comment line.
struct KeyValue {
    std::string_view key;
    std::string_view value;
    bool hasValue = true;
};
std::optional<KeyValue> Split(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (line.empty() || line.starts_with('#'))
        return std::nullopt;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return KeyValue{line, {}, false};
    return KeyValue{line.substr(0, eq), line.substr(eq + 1)};
}

// Whose lines these are: "" before the first "folder=" line, else that
// folder's; nothing after a folder line that does not read.
std::optional<std::string> SectionAfter(const KeyValue& kv, std::string& problem)
{
    std::optional<std::string> name = Unescaped(kv.value);
    if (!name || name->empty()) {
        problem = "a bad folder name";
        return std::nullopt;
    }
    return name;
}

std::string SettingLine(const Settings& settings, const SettingsChange& change)
{
    switch (change.key) {
    case SettingsChange::Key::Template:
        return "template=" + Escaped(settings.templateName.value_or(""));
    case SettingsChange::Key::Device:
        return "device=" + Escaped(settings.device.value_or(""));
    case SettingsChange::Key::Window: {
        const Rect r = settings.placement.value_or(Rect{});
        return "window=" + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.Width()) +
               " " + std::to_string(r.Height());
    }
    case SettingsChange::Key::Waits: {
        const auto found = settings.waits.find(change.waitsOf);
        const Waits w = found == settings.waits.end() ? Waits{} : found->second;
        return "waits=" + std::to_string(w.minSec) + " " + std::to_string(w.maxSec) + " " + Escaped(change.waitsOf);
    }
    }
    return {};
}

std::string_view KeyName(SettingsChange::Key key)
{
    switch (key) {
    case SettingsChange::Key::Template:
        return "template";
    case SettingsChange::Key::Device:
        return "device";
    case SettingsChange::Key::Window:
        return "window";
    case SettingsChange::Key::Waits:
        return "waits";
    }
    return {};
}

} // namespace

std::optional<Settings> ParseSettings(std::string_view text, std::string_view folder, std::string& problem)
{
    std::optional<Lines> file = OurLines(text, problem);
    if (!file)
        return std::nullopt;
    Settings shared;
    Settings own;
    // Lines of a folder line that does not read, or of another folder, are not ours.
    std::optional<std::string> section = std::string();
    size_t bad = 0;
    for (size_t i = 1; i < file->lines.size(); ++i) {
        const std::optional<KeyValue> kv = Split(file->lines[i]);
        if (!kv)
            continue;
        std::string why;
        if (kv->key == kFolderKey) {
            section = SectionAfter(*kv, why);
        } else if (section && (section->empty() || SameFolder(*section, folder))) {
            if (!kv->hasValue)
                why = "a line without '='";
            else
                ReadLine(kv->key, kv->value, section->empty() ? shared : own, why);
        }
        if (why.empty())
            continue;
        if (bad++ == 0)
            problem = "line " + std::to_string(i + 1) + ": " + why;
    }
    if (bad > 1)
        problem += " and " + std::to_string(bad - 1) + " more";
    // The folder's own lines over those for every folder.
    Settings result = shared;
    for (const auto& [name, waits] : own.waits)
        result.waits[name] = waits;
    if (own.templateName)
        result.templateName = own.templateName;
    if (own.device)
        result.device = own.device;
    if (own.placement)
        result.placement = own.placement;
    if (own.loudness)
        result.loudness = own.loudness;
    return result;
}

std::optional<std::string> UpdateSettingsText(std::string_view text, std::string_view folder,
                                              const Settings& settings, const SettingsChange& change,
                                              std::string& problem)
{
    Lines file;
    if (!text.empty()) {
        std::optional<Lines> read = OurLines(text, problem);
        if (!read)
            return std::nullopt;
        file = std::move(*read);
    } else {
        file.lines.emplace_back(kSettingsHeader);
    }
    // The folder's last section, the line that now holds the setting there
    // (one that reads: a malformed one is the person's to fix, and kept), and
    // the section's last setting line.
    // A plain index rather than an optional: GCC 12 warns of an optional's
    // value here that it cannot see is always set before it is read.
    constexpr size_t kNoLine = static_cast<size_t>(-1);
    std::optional<size_t> sectionEnd;
    size_t holder = kNoLine;
    bool inOwn = false;
    for (size_t i = 1; i < file.lines.size(); ++i) {
        const std::optional<KeyValue> kv = Split(file.lines[i]);
        if (!kv)
            continue;
        if (kv->key == kFolderKey) {
            std::string ignored;
            const std::optional<std::string> section = SectionAfter(*kv, ignored);
            inOwn = section && SameFolder(*section, folder);
            if (inOwn) {
                sectionEnd = i;
                holder = kNoLine;
            }
            continue;
        }
        if (!inOwn)
            continue;
        sectionEnd = i;
        if (kv->key != KeyName(change.key))
            continue;
        Settings probe;
        std::string ignored;
        if (!ReadLine(kv->key, kv->value, probe, ignored))
            continue;
        if (change.key != SettingsChange::Key::Waits || probe.waits.contains(change.waitsOf))
            holder = i;
    }
    // Lines added end as the header does.
    const std::string cr = file.lineEnd == "\r\n" ? "\r" : "";
    const std::string line = SettingLine(settings, change);
    if (holder != kNoLine) {
        file.lines[holder] = line + (file.lines[holder].ends_with('\r') ? "\r" : "");
    } else if (sectionEnd) {
        file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd + 1), line + cr);
    } else {
        // A blank line before each folder's own, for the eye.
        if (!file.lines.back().empty() && file.lines.back() != "\r")
            file.lines.push_back(cr);
        file.lines.push_back(std::string(kFolderKey) + "=" + Escaped(folder) + cr);
        file.lines.push_back(line + cr);
    }
    std::string out;
    for (const std::string& l : file.lines) {
        out += l;
        out += '\n';
    }
    return out;
}

namespace {

enum class Read { Missing, Done, Failed };

// The file's text, read without ever waiting on what is not a regular file.
Read ReadSettingsText(const fs::path& file, std::string& text, std::string& reason)
{
    const FileHandle in = OpenRegularFile(file, FileAccess::Read, reason);
    if (!in)
        return errno == ENOENT && reason != kNotRegularFile ? Read::Missing : Read::Failed;
    // One byte more than the limit is enough to know it is too large.
    text.resize(kMaxSettingsBytes + 1);
    text.resize(std::fread(text.data(), 1, text.size(), in.get()));
    if (std::ferror(in.get())) {
        reason = std::strerror(errno);
        return Read::Failed;
    }
    return Read::Done;
}

} // namespace

Settings LoadSettings(const fs::path& file, std::string_view folder, std::string& problem)
{
    std::string text;
    std::string reason;
    const Read read = ReadSettingsText(file, text, reason);
    if (read == Read::Missing)
        return {};
    if (read == Read::Failed) {
        problem = "Can't read the settings file " + PathText(file) + " (" + reason + "), starting from the first values";
        return {};
    }
    std::string why;
    std::optional<Settings> settings = ParseSettings(text, folder, why);
    if (!settings) {
        problem = "Settings file " + PathText(file) + " not used (" + why + "), starting from the first values";
        return {};
    }
    if (!why.empty())
        problem = "Settings file " + PathText(file) + ": " + why + " not used, kept as written";
    return *settings;
}

bool SaveSettings(const fs::path& file, std::string_view folder, const Settings& settings,
                  const SettingsChange& change, std::string& problem)
{
    const fs::path target = FileBehindLinks(file);
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    const FileUpdateLock lock(target);
    if (!lock.Problem().empty()) {
        problem = "Can't save the settings in " + PathText(file) + ": " + lock.Problem();
        return false;
    }
    std::string text;
    std::string reason;
    if (ReadSettingsText(target, text, reason) == Read::Failed) {
        problem = "Can't save the settings in " + PathText(file) + ": " + reason;
        return false;
    }
    std::string why;
    const std::optional<std::string> updated = UpdateSettingsText(text, folder, settings, change, why);
    if (!updated) {
        problem = "Settings file " + PathText(file) + " not used (" + why + "), the change is not saved";
        return false;
    }
    if (ReplaceFileContents(target, *updated, reason))
        return true;
    problem = "Can't save the settings in " + PathText(file) + ": " + reason;
    return false;
}
