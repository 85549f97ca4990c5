#pragma once
// The command line: every option is optional, and a start without any is the
// program as it always was.

#include "DaySchedule.h"

#include <optional>
#include <string>
#include <vector>

struct Options {
    bool help = false;
    bool version = false;
    bool run = false;         // press Run once the window is up
    bool voicesHome = false;  // play from the voices home (the desktop entry's start)
    bool fresh = false;       // neither read nor save the kept settings
    bool hidden = false;      // start with the window hidden, the tray icon shown
    bool listOutputs = false; // print the outputs and exit
    // For the player already running in the folder (at most one of them).
    bool stop = false;
    bool toggle = false;
    bool status = false;
    std::optional<std::string> templateName;
    // The output to play on, by its name or its description; not kept.
    std::optional<std::string> output;
    // Both or neither.
    std::optional<TimeOfDay> awakeAt;
    std::optional<TimeOfDay> asleepAt;
    // Every voice played at this integrated loudness, in LUFS; nothing: off.
    std::optional<double> loudness;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is good
};

// The arguments after the program's name. "--name value" and "--name=value"
// are the same.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// Started to play by itself (--run, or a day and a night): nobody may be there
// to close a box, so failures go to the log and the run goes on.
bool LeftToItself(const Options& options);

std::string UsageText();
// What --list-outputs prints: the outputs the program offers now, one a line.
std::string OutputListText();
std::string VersionText();
