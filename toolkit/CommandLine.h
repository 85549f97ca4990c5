#pragma once
// The program's command line (without the program name and the options the
// window system takes for itself) and the exit code RunGuiApp returns.

#include <string>
#include <vector>

std::vector<std::string> CommandLine();

// The Linux entry keeps what the window system left of argv, byte for byte:
// a file name there need not be UTF-8, and no text conversion may touch it.
void KeepCommandLine(int argc, char** argv);

// Answers the command line before any window opens (the usage, the version,
// what was wrong with it) where the user who typed it reads: the output or,
// for an error, the error stream. A Windows program that was given neither
// writes to the console it was started from, or without one shows a box.
void AnswerCommandLine(const std::string& text, bool error);

void SetExitCode(int code);
int GetExitCode();
