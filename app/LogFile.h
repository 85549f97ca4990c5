#pragma once
// The log on disk: every line the view shows also goes to a file of the day
// in the log folder, with its time, and a month of such files is kept.

#include "Event.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class LogFile {
public:
    // Files of this many days are kept, today's included.
    static constexpr int kKeptDays = 30;
    // A file that could not be written is tried again after this long: a
    // full disk is often freed within minutes.
    static constexpr int64_t kRetryMs = 60 * 1000;

    // wallMs reads the local wall clock as LocalWallMs does; the day's file is
    // chosen by it at every line, so the first line after midnight opens the
    // next day's file. tell puts a line in the view (a file that can't be
    // written is said there once, until it works again or the day turns); it
    // may call Write again. An empty folder is one that cannot be written, for
    // noFolder's reason. While other players write the same day's file, each
    // line says which player wrote it: "[PLAYER] " after the time (the
    // current directory's name when player is empty).
    LogFile(std::filesystem::path folder, std::function<int64_t()> wallMs,
            std::function<void(const std::string&)> tell, std::string noFolder = {}, std::string player = {});

    // The log's lines as the user's log folder keeps them.
    static LogFile ForUser(std::function<void(const std::string&)> tell);
    // Stops following the event, which may outlive it: a line logged while
    // the program ends (a last save that fails) reaches no file that is gone.
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Writes every line the event carries from now on, while this object lives.
    void Follow(Event<const std::string&>& lines);

    // Writes text, one or more lines, each after its time of day ("HH:MM:SS ").
    void Write(std::string_view text);

    // "YYYY-MM-DD.log" for a day counted from 1970-01-01.
    static std::string FileName(int64_t day);
    std::filesystem::path FileOfDay(int64_t day) const { return folder / FileName(day); }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // Opens the day's file and removes the files of days no longer kept.
    void OpenDay(int64_t day, int64_t wall);
    // Closes the file and says why in the view, once until it works again.
    void Fail(const std::string& reason, int64_t wall);
    void RemoveOldFiles(int64_t today) const;

    std::filesystem::path folder;
    std::function<int64_t()> wallMs;
    std::function<void(const std::string&)> tell;
    std::string noFolder;
    std::string player;
    std::unique_ptr<std::FILE, Closer> file;
    Event<const std::string&>* followed = nullptr;
    Event<const std::string&>::Key followKey = 0;
    int64_t day = INT64_MIN;  // the day the file was opened, or failed, for
    bool failed = false;
    bool failureTold = false;
    int64_t retryAt = 0;
};
