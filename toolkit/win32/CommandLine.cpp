#include "CommandLine.h"
#include "Win32.h"

#include <shellapi.h>

std::vector<std::string> CommandLine()
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t** all = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!all)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(Utf8(all[i]));
    LocalFree(all);
    return args;
}
