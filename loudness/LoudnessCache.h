#pragma once
// Loudness measured once per file: a plain-text file in the user's cache
// folder keeps each file's result under its path, size and modification time.
// A file that does not read as one of ours is ignored and, at the next
// measurement, written anew.

#include "Loudness.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

struct LoudnessKey {
    std::string path;   // absolute, UTF-8
    uint64_t size = 0;
    int64_t modified = 0;  // the file system's own ticks
};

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

    static constexpr const char* kHeader = "tallomir loudness cache 1";

private:
    struct Entry {
        uint64_t size = 0;
        int64_t modified = 0;
        Loudness loudness;
    };

    void Load();

    std::filesystem::path file;
    bool loaded = false;
    std::unordered_map<std::string, Entry> entries;
};
