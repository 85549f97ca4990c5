#include "CommandLine.h"
#include "Prompt.h"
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

namespace {

// The standard handle the program was given (a console, a pipe, a file), or none.
HANDLE GivenHandle(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN)
        return nullptr;
    return handle;
}

bool WriteTo(HANDLE handle, const std::string& text)
{
    DWORD written = 0;
    DWORD mode = 0;
    // A console takes UTF-16 whatever its code page; a pipe or a file takes UTF-8 as on Linux.
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Wide(text);
        return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE;
    }
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE;
}

// A GUI program started from a console window is not attached to it; it
// can borrow its parent's. The shell has already shown its prompt again.
bool WriteToParentConsole(const std::string& text)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    bool written = false;
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        written = WriteTo(console, "\n" + text);
        CloseHandle(console);
    }
    FreeConsole();
    return written;
}

} // namespace

void AnswerCommandLine(const std::string& text, bool error)
{
    if (const HANDLE given = GivenHandle(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE); given && WriteTo(given, text))
        return;
    if (WriteToParentConsole(text))
        return;
    if (error)
        Exclamation(PlainText(text));
    else
        PromptOK(PlainText(text));
}
