#pragma once
// The Win32 backend's common ground: a control's window handle, UTF-16 text,
// the interface font and the routing of a control's notifications.

#include <windows.h>

#include "Ctrl.h"

#include <functional>
#include <string>
#include <string_view>

inline NativeCtrl* ToNative(HWND window) { return reinterpret_cast<NativeCtrl*>(window); }
inline HWND ToHwnd(const NativeCtrl* ctrl) { return reinterpret_cast<HWND>(const_cast<NativeCtrl*>(ctrl)); }
inline HWND Hwnd(const Ctrl& ctrl) { return ToHwnd(ctrl.Native()); }

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

// The system's message font at the window's resolution: every control uses it.
HFONT UiFont();
// The screen's resolution the process started with, in dots per inch.
UINT SystemDpi();
// Makes the interface font the one for `dpi` (a window moved to a monitor of
// another scale) and returns the one it was, for the caller to delete once
// no control uses it.
HFONT ReplaceUiFont(UINT dpi);

// Registers a window class of this module under `name` and returns the name.
// The background is a system colour index, or -1 for none. Only windows that
// stand on the desktop show the program's icon: loading it costs every other
// class a trip to the window server for nothing.
enum class ClassIcon { None, Program };
const wchar_t* RegisterWindowClass(const wchar_t* name, WNDPROC procedure, int background = COLOR_BTNFACE,
                                   const wchar_t* cursor = IDC_ARROW, UINT style = 0,
                                   ClassIcon icon = ClassIcon::None);

// A control's window, hidden until Ctrl::Add gives it its place. A child
// window cannot be made without a parent: it is made in the window being
// built, where it is almost always added (under Wine each move to another
// parent costs a dozen trips to the window server), else in a hidden one.
HWND CreateControl(const wchar_t* windowClass, DWORD style, DWORD exStyle = 0);

// What a control does with the notifications its parent receives for it.
struct ControlHooks {
    std::function<void(WORD code)> command = {};        // WM_COMMAND
    std::function<HBRUSH(HDC dc)> background = {};       // WM_CTLCOLOR*: nullptr for the default
    std::function<void(const DRAWITEMSTRUCT&)> draw = {};  // WM_DRAWITEM of an owner-drawn control
};
void SetHooks(HWND control, ControlHooks hooks);

// Makes the rows of a drop list's open list as high as a line of the interface font.
void FitDropListRows(HWND combo);

// The parent windows' procedures hand the notifications of their children here.
bool RouteParentMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Dispatches this thread's messages until `done` turns true, with Tab and
// Enter working in `window` as in a dialog. A WM_QUIT that comes meanwhile
// ends the loop and is posted again, for the loop outside to end on.
void RunMessagesUntil(HWND window, const bool& done);

// The window a box belongs to: the program's top window, the one shown where
// there are more, or none before there is one. A box stands centred on it
// and the window takes no input while the box stands.
HWND BoxOwner();
// A top window of this thread not yet opened, or none: the controls made
// meanwhile are made in it.
HWND TopWindowBeingBuilt();
// True once a top window has been closed and the program is ending: no box
// may open any more, as nobody would see it.
bool TopWindowClosing();

// The program file's name without its extension: the title of the message boxes.
std::wstring ProgramName();
