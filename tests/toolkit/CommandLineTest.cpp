// The command line the Linux entry keeps: a file name need not be UTF-8, so
// every byte of every argument comes back as it was given.

#include "CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, KeepsEveryArgumentsBytes)
{
    struct Case {
        const char* name;
        std::vector<std::string> argv;  // the program's name first
    };
    const Case cases[] = {
        // Latin-1 and a lone continuation byte: no locale's conversion keeps them.
        {"not UTF-8", {"tallomir", "--voices", "/home/ana/glasovi-\xE8\xB9\xFF", "\x80"}},
        {"UTF-8 and spaces", {"tallomir", "--voices", "/home/ana/\xC5\xBE glas \xF0\x9F\x98\x80"}},
        {"an empty argument", {"tallomir", ""}},
        {"no arguments", {"tallomir"}},
        {"not even a name", {}},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        std::vector<std::string> given = c.argv;
        for (std::string& arg : given)
            argv.push_back(arg.data());
        KeepCommandLine(static_cast<int>(argv.size()), argv.data());
        const std::vector<std::string> expected(c.argv.begin() + (c.argv.empty() ? 0 : 1), c.argv.end());
        EXPECT_EQ(CommandLine(), expected) << c.name;
    }
}

} // namespace
