#include "Native.h"
#include "Win32.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// The window classes the backend registers come from this module.
HINSTANCE Module() { return GetModuleHandleW(nullptr); }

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

bool IsChild(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0; }

} // namespace

std::wstring Wide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string Utf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    std::string utf8(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    return utf8;
}

UINT SystemDpi()
{
    static const UINT dpi = [] {
        const HDC screen = GetDC(nullptr);
        const int perInch = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return perInch > 0 ? static_cast<UINT>(perInch) : 96u;
    }();
    return dpi;
}

namespace {

// The system's message font, which it gives at its own resolution, at `dpi`.
HFONT MessageFontAt(UINT dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

HFONT& CurrentUiFont()
{
    static HFONT font = MessageFontAt(SystemDpi());
    return font;
}

} // namespace

HFONT UiFont() { return CurrentUiFont(); }

HFONT ReplaceUiFont(UINT dpi)
{
    const HFONT old = CurrentUiFont();
    CurrentUiFont() = MessageFontAt(dpi);
    return old;
}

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
    wc.hbrBackground = background < 0 ? nullptr : reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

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

void RunMessagesUntil(HWND window, const bool& done)
{
    MSG message;
    while (!done) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0)
                PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::wstring ProgramName()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return name.substr(0, name.find_last_of(L'.'));
}

namespace native {

FontMetrics InterfaceFont()
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, UiFont());
    static constexpr wchar_t kSample[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int kSampleLength = sizeof kSample / sizeof kSample[0] - 1;
    SIZE extent{};
    GetTextExtentPoint32W(dc, kSample, kSampleLength, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {static_cast<double>(extent.cx) / kSampleLength, static_cast<double>(metrics.tmHeight)};
}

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

void SetRect(NativeCtrl* ctrl, const Rect& rect)
{
    // Every move costs Wine server round trips and a drop list several:
    // a control already in its place (the window laid out again at the same
    // size) is left alone.
    if (GetRect(ctrl) == rect)
        return;
    const HWND window = ToHwnd(ctrl);
    wchar_t windowClass[16];
    if (!GetClassNameW(window, windowClass, 16) || lstrcmpiW(windowClass, L"COMBOBOX") != 0) {
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A drop list's window height is that of its open list; the closed box
    // takes its height from its field's, which is set here until the box
    // fills the place it was given (the frame around the field differs
    // between systems). Only a drawn-by-us list takes a field lower than the
    // system's own for its font. Every drop list has the same frame, read
    // from the first one as it stands, so the field is usually right at once.
    static constexpr int kOpenListRows = 12;
    static std::optional<int> frameHeight;
    const auto place = [&] {
        const int rows = kOpenListRows * static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, 0, 0));
        SetWindowPos(window, nullptr, rect.left, rect.top, rect.Width(), rect.Height() + rows,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    int field = static_cast<int>(SendMessageW(window, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    if (!frameHeight) {
        // Given back the field it reports (Wine reports more than it took),
        // the closed box shows its frame.
        SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        RECT closed{};
        GetWindowRect(window, &closed);
        if (closed.bottom - closed.top > field)
            frameHeight = static_cast<int>(closed.bottom - closed.top) - field;
    }
    if (frameHeight && rect.Height() - *frameHeight != field) {
        field = std::max(1, rect.Height() - *frameHeight);
        SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
    place();
    // Steered by what is set, not by what the box reports back: Wine reports
    // two pixels more than it was given.
    for (int pass = 0; pass < 3; ++pass) {
        RECT closed{};
        GetWindowRect(window, &closed);
        const int off = rect.Height() - static_cast<int>(closed.bottom - closed.top);
        if (off == 0) {
            frameHeight = rect.Height() - field;
            break;
        }
        field = std::max(1, field + off);
        SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
        place();
    }
}

Rect GetRect(const NativeCtrl* ctrl)
{
    const HWND window = ToHwnd(ctrl);
    RECT r{};
    GetWindowRect(window, &r);
    if (IsChild(window))
        MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

Size ClientSize(const NativeCtrl* ctrl)
{
    const HWND window = ToHwnd(ctrl);
    RECT r{};
    // A control's own size includes its frame, as its place was given; a
    // top-level window places its children in its client area.
    if (IsChild(window))
        GetWindowRect(window, &r);
    else
        GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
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
