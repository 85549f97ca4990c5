/*
 * Ties window classes and the message boxes' title to the running executable, through its module
 * handle and its file path.
 */
#include "Module.h"

HINSTANCE Module() { return GetModuleHandleW(nullptr); }

const wchar_t* RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background,
                                   const wchar_t* cursor, UINT style, ClassIcon icon)
{
    static const HICON programIcon = LoadIconW(Module(), MAKEINTRESOURCEW(1));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = Module();
    wc.hCursor = LoadCursorW(nullptr, cursor);
    wc.hIcon = icon == ClassIcon::Program ? programIcon : nullptr;
    // A class brush is given as colour index plus one, which keeps index 0 apart from null: 15
    // becomes 16.
    wc.hbrBackground = background < 0 ? nullptr : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

std::wstring ProgramName()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    // Without a separator, npos + 1 wraps to 0 and the whole string stays.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    // Only the last dot cuts: a.b.exe gives a.b.
    return name.substr(0, name.find_last_of(L'.'));
}
