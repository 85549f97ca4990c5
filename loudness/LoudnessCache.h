#pragma once
// Loudness measured once per file: a plain-text file in the user's cache
// folder keeps each file's result under its path, size, times and identity.
// A file that does not read as one of ours is ignored and, at the next
// measurement, written anew.

#include "Loudness.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

// What a file is known by. A copy that keeps the times (cp -p, touch -r)
// keeps the size and the modification time too: the change time and the
// file's identity are what tell such a copy from the file measured.
struct LoudnessKey {
    std::string path;   // absolute, UTF-8
    uint64_t size = 0;
    int64_t modified = 0;  // the file system's own ticks
    // POSIX: the inode's change time, which no one can set back; Windows:
    // the creation time, which a copy takes anew.
    int64_t changed = 0;
    // Device and inode on POSIX; the drive on Windows, whose C runtime
    // gives no file index (0).
    uint64_t device = 0;
    uint64_t inode = 0;

    // The same file unchanged, wherever it is named from.
    bool SameStamp(const LoudnessKey& other) const
    {
        return size == other.size && modified == other.modified && changed == other.changed &&
               device == other.device && inode == other.inode;
    }
};

// The key of the file at path (absolute) now, from one status call where the
// system gives everything at once; nothing when it cannot be read.
std::optional<LoudnessKey> LoudnessKeyOf(const std::filesystem::path& path);

class LoudnessCache {
public:
    // An empty file name keeps the results for this run only.
    explicit LoudnessCache(std::filesystem::path file);

    std::optional<Loudness> Find(const LoudnessKey& key);
    // Keeps the result and writes the whole cache anew (to a file beside it,
    // then renamed over it, so a crash never leaves half a cache). False when
    // the file could not be written; the result is kept for this run anyway.
    bool Store(const LoudnessKey& key, const Loudness& loudness);
    // Keeps the result for this run without writing: many results at once
    // are written by one Save. False when the key cannot be kept.
    bool Keep(const LoudnessKey& key, const Loudness& loudness);
    // Writes the whole cache anew, as Store does.
    bool Save() const;

    // Version 1 knew files by size and modification time alone: its results
    // are not trusted, and measured again.
    static constexpr const char* kHeader = "tallomir loudness cache 2";

private:
    struct Entry {
        LoudnessKey stamp;  // without its path, the map's key
        Loudness loudness;
    };

    void Load();

    std::filesystem::path file;
    bool loaded = false;
    std::unordered_map<std::string, Entry> entries;
};
