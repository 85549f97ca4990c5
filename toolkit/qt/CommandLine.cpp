/*
 * Keeps the program's arguments, without its name, for later callers, and prints answers to stdout
 * or stderr.
 */
#include "CommandLine.h"

#include <cstdio>

namespace {

std::vector<std::string>& Kept()
{
    static std::vector<std::string> args;
    return args;
}

} // namespace

void KeepCommandLine(int argc, char** argv)
{
    // With argc 0 there is no name to skip, and the range is empty.
    Kept().assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::vector<std::string> CommandLine() { return Kept(); }

void AnswerCommandLine(const std::string& text, bool error) { std::fputs(text.c_str(), error ? stderr : stdout); }
