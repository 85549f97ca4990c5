#pragma once
// The program's module: the window classes registered in it and its name.

#include <windows.h>

#include <string>

HINSTANCE Module();

// Registers a window class of this module under `name` and returns the name.
// The background is a system colour index, or -1 for none. Only windows that
// stand on the desktop show the program's icon: loading it costs every other
// class a trip to the window server for nothing.
enum class ClassIcon { None, Program };
const wchar_t* RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background = COLOR_BTNFACE,
                                   const wchar_t* cursor = IDC_ARROW, UINT style = 0,
                                   ClassIcon icon = ClassIcon::None);

// The program file's name without its extension: the title of the message boxes.
std::wstring ProgramName();
