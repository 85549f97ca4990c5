#include "LoudnessCache.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <locale>
#include <random>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>

namespace fs = std::filesystem;

namespace {

// Beyond these the figures are no measurement of ours.
constexpr double kLowestLufs = -200.0;
constexpr double kHighestLufs = 50.0;
constexpr double kLowestPeakDb = -400.0;
constexpr double kHighestPeakDb = 100.0;
// A cache far larger than any set of voice folders is not ours either.
constexpr uintmax_t kMaxFileBytes = 64u << 20;

// Takes the next field up to a space; from_chars never reads a locale.
template <typename T>
bool TakeNumber(std::string_view& line, T& value)
{
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return false;
    const std::from_chars_result r = std::from_chars(line.data(), line.data() + space, value);
    if (r.ec != std::errc() || r.ptr != line.data() + space)
        return false;
    line.remove_prefix(space + 1);
    return true;
}

// -infinity (silence, too short) or a finite figure within [low, high].
bool Plausible(double value, double low, double high)
{
    return value == -HUGE_VAL || (std::isfinite(value) && value >= low && value <= high);
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string Number(double value)
{
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

}  // namespace

std::optional<LoudnessKey> LoudnessKeyOf(const fs::path& path)
{
    LoudnessKey key;
    key.path = [&] {
        const std::u8string s = path.lexically_normal().u8string();
        return std::string(s.begin(), s.end());
    }();
#ifdef _WIN32
    // The C runtime's times are whole seconds: the modification time comes
    // from the library, in the file system's own ticks.
    struct _stat64 st {};
    if (_wstat64(path.c_str(), &st) != 0)
        return std::nullopt;
    std::error_code error;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    key.size = static_cast<uint64_t>(st.st_size);
    key.modified = static_cast<int64_t>(modified.time_since_epoch().count());
    key.changed = static_cast<int64_t>(st.st_ctime);
    key.device = static_cast<uint64_t>(st.st_dev);
    key.inode = static_cast<uint64_t>(st.st_ino);
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    constexpr int64_t kNanoseconds = 1000000000;
    key.size = static_cast<uint64_t>(st.st_size);
    key.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * kNanoseconds + st.st_mtim.tv_nsec;
    key.changed = static_cast<int64_t>(st.st_ctim.tv_sec) * kNanoseconds + st.st_ctim.tv_nsec;
    key.device = static_cast<uint64_t>(st.st_dev);
    key.inode = static_cast<uint64_t>(st.st_ino);
#endif
    return key;
}

LoudnessCache::LoudnessCache(fs::path file) : file(std::move(file)) {}

std::optional<Loudness> LoudnessCache::Find(const LoudnessKey& key)
{
    Load();
    const auto found = entries.find(key.path);
    if (found == entries.end() || !found->second.stamp.SameStamp(key))
        return std::nullopt;
    return found->second.loudness;
}

bool LoudnessCache::Store(const LoudnessKey& key, const Loudness& loudness)
{
    return Keep(key, loudness) && Save();
}

bool LoudnessCache::Keep(const LoudnessKey& key, const Loudness& loudness)
{
    Load();
    // One line per file: a name with a line break in it cannot be kept.
    if (HasLineBreak(key.path))
        return false;
    Entry entry{key, loudness};
    entry.stamp.path.clear();
    entries[key.path] = std::move(entry);
    return true;
}

void LoudnessCache::Load()
{
    if (loaded)
        return;
    loaded = true;
    if (file.empty())
        return;
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    if (error || size > kMaxFileBytes)
        return;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return;
    std::unordered_map<std::string, Entry> read;
    while (std::getline(in, line)) {
        std::string_view rest = line;
        Entry entry;
        LoudnessKey& stamp = entry.stamp;
        if (!TakeNumber(rest, stamp.size) || !TakeNumber(rest, stamp.modified) || !TakeNumber(rest, stamp.changed) ||
            !TakeNumber(rest, stamp.device) || !TakeNumber(rest, stamp.inode) ||
            !TakeNumber(rest, entry.loudness.lufs) || !TakeNumber(rest, entry.loudness.truePeakDb) ||
            rest.empty() || !Plausible(entry.loudness.lufs, kLowestLufs, kHighestLufs) ||
            !Plausible(entry.loudness.truePeakDb, kLowestPeakDb, kHighestPeakDb)) {
            // One damaged line and the rest cannot be trusted either.
            return;
        }
        read[std::string(rest)] = entry;
    }
    if (in.bad())
        return;
    entries = std::move(read);
}

bool LoudnessCache::Save() const
{
    if (file.empty())
        return false;
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    // A name of its own, so that two programs writing at once never share one.
    fs::path temporary = file;
    // Appended piece by piece: GCC 12 warns falsely on the concatenation.
    temporary += ".";
    temporary += std::to_string(std::random_device()());
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.imbue(std::locale::classic());
        out << kHeader << '\n';
        for (const auto& [path, entry] : entries) {
            const LoudnessKey& stamp = entry.stamp;
            out << stamp.size << ' ' << stamp.modified << ' ' << stamp.changed << ' ' << stamp.device << ' '
                << stamp.inode << ' ' << Number(entry.loudness.lufs) << ' '
                << Number(entry.loudness.truePeakDb) << ' ' << path << '\n';
        }
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, file, error);
    if (error) {
        // Where a rename will not replace a file, the old one goes first.
        fs::remove(file, error);
        fs::rename(temporary, file, error);
    }
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}
