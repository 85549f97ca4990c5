#pragma once
// The program's command line (without the program name and the options the
// window system takes for itself) and the exit code RunGuiApp returns.

#include <string>
#include <vector>

std::vector<std::string> CommandLine();

void SetExitCode(int code);
int GetExitCode();
