#include "ControlRegistry.h"
#include "Fonts.h"
#include "Module.h"
#include "Native.h"
#include "ThreadWindows.h"
#include "Win32.h"

#include <unordered_map>

namespace {

std::unordered_map<HWND, ControlHooks>& Hooks()
{
    static std::unordered_map<HWND, ControlHooks> hooks;
    return hooks;
}

const ControlHooks* HooksOf(HWND control)
{
    const auto it = Hooks().find(control);
    return it == Hooks().end() ? nullptr : &it->second;
}

// Edit fields and drop lists keep sending their notifications to the window
// they were made in, so the parking window hands them on like any parent.
LRESULT CALLBACK ParkingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (RouteParentMessage(window, message, wParam, lParam, result))
        return result;
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Parking()
{
    // Message-only: never shown, so the window server keeps no desktop
    // window for it.
    static const HWND parking =
        CreateWindowExW(0, RegisterWindowClass(L"TallomirParking", ParkingProcedure, -1), L"", 0, 0, 0, 0, 0,
                        HWND_MESSAGE, nullptr, Module(), nullptr);
    return parking;
}

} // namespace

HWND CreateControl(const wchar_t* windowClass, DWORD style, DWORD exStyle)
{
    // Siblings clip each other, so a control added later stays above the ones it overlaps.
    const HWND building = TopWindowBeingBuilt();
    const HWND window = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | style,
                                        0, 0, 0, 0, building ? building : Parking(), nullptr, Module(), nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), FALSE);
    return window;
}

void SetHooks(HWND control, ControlHooks hooks) { Hooks()[control] = std::move(hooks); }

bool RouteParentMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_COMMAND:
        if (const ControlHooks* hooks = HooksOf(reinterpret_cast<HWND>(lParam)); hooks && hooks->command) {
            // A copy: the handler may destroy the control it was called for.
            const auto command = hooks->command;
            command(HIWORD(wParam));
            result = 0;
            return true;
        }
        return false;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (const ControlHooks* hooks = HooksOf(reinterpret_cast<HWND>(lParam)); hooks && hooks->background) {
            if (const HBRUSH brush = hooks->background(reinterpret_cast<HDC>(wParam))) {
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
        }
        return false;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (const ControlHooks* hooks = HooksOf(item.hwndItem); hooks && hooks->draw) {
            hooks->draw(item);
            result = TRUE;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

namespace native {

void Destroy(NativeCtrl* ctrl)
{
    // The parts of a control (a switch's cases) go with it, and so do their hooks.
    const HWND window = ToHwnd(ctrl);
    EnumChildWindows(window, [](HWND part, LPARAM) { Hooks().erase(part); return TRUE; }, 0);
    Hooks().erase(window);
    DestroyWindow(window);
}

void Attach(NativeCtrl* parent, NativeCtrl* child)
{
    const HWND window = ToHwnd(child);
    if (GetParent(window) != ToHwnd(parent))
        SetParent(window, ToHwnd(parent));
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Detach(NativeCtrl* child)
{
    const HWND window = ToHwnd(child);
    ShowWindow(window, SW_HIDE);
    SetParent(window, Parking());
}

void SetWantFocus(NativeCtrl* ctrl, bool wantFocus)
{
    const HWND window = ToHwnd(ctrl);
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    style = wantFocus ? style | WS_TABSTOP : style & ~LONG_PTR(WS_TABSTOP);
    SetWindowLongPtrW(window, GWL_STYLE, style);
    for (HWND part = GetWindow(window, GW_CHILD); part; part = GetWindow(part, GW_HWNDNEXT)) {
        LONG_PTR partStyle = GetWindowLongPtrW(part, GWL_STYLE);
        partStyle = wantFocus ? partStyle | WS_TABSTOP : partStyle & ~LONG_PTR(WS_TABSTOP);
        SetWindowLongPtrW(part, GWL_STYLE, partStyle);
    }
}

void SetEnabled(NativeCtrl* ctrl, bool enabled) { EnableWindow(ToHwnd(ctrl), enabled); }

// A window has no name besides its text; the layout id stays with the Ctrl.
void SetName(NativeCtrl*, const char*) {}

} // namespace native
