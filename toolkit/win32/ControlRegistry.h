#pragma once
// The controls' windows: where they are made, and what each does with the
// notifications its parent receives for it.

#include <windows.h>

#include <functional>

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

// The parent windows' procedures hand the notifications of their children here.
bool RouteParentMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
