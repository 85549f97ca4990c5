#include "TopWindow.h"
#include "Native.h"
#include "Win32.h"

#include <algorithm>
#include <cmath>

namespace {

// A box standing over the window when it is closed would keep the program
// alive in the box's own loop with no window left: it is closed with it.
void CloseOwnedBoxes(HWND owner)
{
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(data))
                PostMessageW(window, WM_CLOSE, 0, 0);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(owner));
}

} // namespace

// The window class behind a TopWindow: reports resizes, keeps the minimum
// size, hands its controls' notifications on and ends Run when closed.
class TopWindow::Frame {
public:
    // Created before its TopWindow is: the window learns its owner afterwards.
    static HWND Create()
    {
        static const wchar_t* const windowClass =
            RegisterWindowClass(kTopWindowClass, Procedure, COLOR_BTNFACE, IDC_ARROW, 0, ClassIcon::Program);
        return CreateWindowExW(WS_EX_CONTROLPARENT, windowClass, L"",
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }

    static DWORD Style(const TopWindow& w)
    {
        DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        if (w.sizeable)
            style |= WS_THICKFRAME;
        if (w.minimizeBox)
            style |= WS_MINIMIZEBOX;
        if (w.maximizeBox)
            style |= WS_MAXIMIZEBOX;
        return style;
    }

    // The window's outer size for a client area of the given size.
    static SIZE OuterSize(HWND window, Size client)
    {
        RECT r{0, 0, client.cx, client.cy};
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
        return {r.right - r.left, r.bottom - r.top};
    }

    // Fits the frame to the window's style, keeping the client area.
    static void FitFrame(HWND window);

    // Moved to a monitor of another scale: the font, the zoom and the
    // minimum size follow it, and the window takes the place the system
    // suggests, where its controls are laid out again.
    void DpiChanged(TopWindow& w, HWND window, UINT newDpi, const RECT& suggested);

    bool closed = false;
    // The style changed while hidden: the frame is fitted when it opens.
    bool frameStale = false;
    // The resolution the window is laid out for.
    UINT dpi = SystemDpi();
    // The minimum size as the program gave it, and the zoom it was given at.
    Size givenMinSize;
    Zoom givenZoom;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* owner = reinterpret_cast<TopWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        LRESULT result = 0;
        if (owner && RouteParentMessage(window, message, wParam, lParam, result))
            return result;
        switch (message) {
        case WM_SIZE:
            if (owner && wParam != SIZE_MINIMIZED) {
                owner->Resized();
                owner->WhenPlaced();
            }
            return 0;
        case WM_MOVE:
            if (owner)
                owner->WhenPlaced();
            return 0;
        case WM_WINDOWPOSCHANGED: {
            // Shown, hidden, minimized or restored, by the program or by the
            // user; the default sends WM_SIZE and WM_MOVE.
            result = DefWindowProcW(window, message, wParam, lParam);
            if (owner)
                owner->ShownMayHaveChanged();
            return result;
        }
        case WM_GETMINMAXINFO:
            if (owner && owner->minSize.cx > 0) {
                const SIZE outer = OuterSize(window, owner->minSize);
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                info->ptMinTrackSize = {outer.cx, outer.cy};
            }
            return 0;
        case WM_DPICHANGED:
            if (owner)
                owner->frame->DpiChanged(*owner, window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            // Closing ends Run; the window itself goes with the TopWindow.
            if (owner)
                owner->frame->closed = true;
            MarkClosing(window, true);
            CloseOwnedBoxes(window);
            ShowWindow(window, SW_HIDE);
            PostMessageW(window, WM_NULL, 0, 0);
            return 0;
        case WM_NCDESTROY:
            MarkClosing(window, false);
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

TopWindow::TopWindow() : Ctrl(ToNative(Frame::Create())), frame(new Frame)
{
    SetWindowLongPtrW(Hwnd(*this), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ApplyFlags();
}

TopWindow::~TopWindow()
{
    // The window outlives this object by the base's destructor: it must not call back.
    SetWindowLongPtrW(Hwnd(*this), GWLP_USERDATA, 0);
    delete frame;
    frame = nullptr;
}

TopWindow& TopWindow::Title(const std::string& title)
{
    SetWindowTextW(Hwnd(*this), Wide(title).c_str());
    return *this;
}

std::string TopWindow::GetTitle() const
{
    std::wstring title(static_cast<size_t>(GetWindowTextLengthW(Hwnd(*this))) + 1, L'\0');
    title.resize(static_cast<size_t>(GetWindowTextW(Hwnd(*this), title.data(), static_cast<int>(title.size()))));
    return Utf8(title);
}

void TopWindow::ApplyFlags()
{
    const HWND window = Hwnd(*this);
    SetWindowLongPtrW(window, GWL_STYLE, Frame::Style(*this));
    // Each new frame costs the window server several round trips: one not
    // yet shown takes its frame once, when it opens.
    if (IsWindowVisible(window))
        Frame::FitFrame(window);
    else
        frame->frameStale = true;
}

void TopWindow::Frame::FitFrame(HWND window)
{
    // A frame of another width keeps the client area as it was: the layout
    // was given that size, as on Linux.
    RECT client{};
    GetClientRect(window, &client);
    const SIZE outer = OuterSize(window, {client.right, client.bottom});
    SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TopWindow::Frame::DpiChanged(TopWindow& w, HWND window, UINT newDpi, const RECT& suggested)
{
    if (newDpi != 0 && newDpi != dpi) {
        const HFONT old = ReplaceUiFont(newDpi);
        const native::FontMetrics font = native::InterfaceFont();
        const Zoom now = ZoomForFont(font.averageCharWidth, font.lineHeight);
        SetZoom(now);
        // The minimum size was given in pixels at the zoom of its day: carried
        // from there, not from the last monitor, and rounded up, it comes back
        // exact and never lets the window below the layout.
        const auto rezoom = [](int pixels, double from, double to) {
            return static_cast<int>(std::ceil(pixels * to / from - 1e-6));
        };
        w.minSize = {rezoom(givenMinSize.cx, givenZoom.x, now.x), rezoom(givenMinSize.cy, givenZoom.y, now.y)};
        dpi = newDpi;
        // Every control of the thread, a box's too, before the old font goes.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND top, LPARAM) -> BOOL {
                EnumChildWindows(
                    top,
                    [](HWND control, LPARAM) -> BOOL {
                        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont()), TRUE);
                        wchar_t windowClass[16];
                        if (GetClassNameW(control, windowClass, 16) && lstrcmpiW(windowClass, L"COMBOBOX") == 0)
                            FitDropListRows(control);
                        return TRUE;
                    },
                    0);
                return TRUE;
            },
            0);
        DeleteObject(old);
    }
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The same size at another zoom still moves every control.
    w.Resized();
}

void TopWindow::SetMinSize(Size size)
{
    minSize = size;
    frame->givenMinSize = size;
    frame->givenZoom = CurrentZoom();
}

void TopWindow::SetSize(Size size)
{
    const Size client{std::max(size.cx, minSize.cx), std::max(size.cy, minSize.cy)};
    const SIZE outer = Frame::OuterSize(Hwnd(*this), client);
    const UINT fit = frame->frameStale ? SWP_FRAMECHANGED : 0;
    frame->frameStale = false;
    SetWindowPos(Hwnd(*this), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | fit);
    Resized();
}

// The outer rectangle in workspace coordinates, as the system keeps a
// window's normal place.
Rect TopWindow::GetPlacement() const
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(Hwnd(*this), &placement);
    const RECT& r = placement.rcNormalPosition;
    return {r.left, r.top, r.right, r.bottom};
}

void TopWindow::SetPlacement(const Rect& wanted)
{
    const HWND window = Hwnd(*this);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    RECT& r = placement.rcNormalPosition;
    const RECT onScreen{wanted.left, wanted.top, wanted.right, wanted.bottom};
    const LONG left = MonitorFromRect(&onScreen, MONITOR_DEFAULTTONULL) ? wanted.left : r.left;
    const LONG top = MonitorFromRect(&onScreen, MONITOR_DEFAULTTONULL) ? wanted.top : r.top;
    const SIZE least = Frame::OuterSize(window, minSize);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    Size work{wanted.Width(), wanted.Height()};
    if (GetMonitorInfoW(MonitorFromRect(&onScreen, MONITOR_DEFAULTTONEAREST), &monitor))
        work = {monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
    const Size size = FitSize({wanted.Width(), wanted.Height()}, work, {least.cx, least.cy});
    r = {left, top, left + size.cx, top + size.cy};
    if (!IsWindowVisible(window))
        placement.showCmd = SW_HIDE;
    SetWindowPlacement(window, &placement);
    Resized();
}

void TopWindow::Resized() { LayoutChildren(); }

void TopWindow::Open()
{
    frame->closed = false;
    MarkClosing(Hwnd(*this), false);
    if (frame->frameStale) {
        Frame::FitFrame(Hwnd(*this));
        frame->frameStale = false;
    }
    ShowWindow(Hwnd(*this), SW_SHOW);
    SetForegroundWindow(Hwnd(*this));
}

void TopWindow::Run(Start start)
{
    const HWND window = Hwnd(*this);
    if (start == Start::Shown) {
        Open();
    } else {
        frame->closed = false;
        MarkClosing(window, false);
        if (start == Start::Minimized) {
            if (frame->frameStale) {
                Frame::FitFrame(window);
                frame->frameStale = false;
            }
            ShowWindow(window, SW_SHOWMINNOACTIVE);
        }
    }
    // Tab moves between the controls that want the focus.
    RunMessagesUntil(window, frame->closed);
    ShowWindow(window, SW_HIDE);
}

void TopWindow::Close() { SendMessageW(Hwnd(*this), WM_CLOSE, 0, 0); }

bool TopWindow::IsShown() const { return IsWindowVisible(Hwnd(*this)) && !IsIconic(Hwnd(*this)); }

void TopWindow::Hide() { ShowWindow(Hwnd(*this), SW_HIDE); }

void TopWindow::Show()
{
    if (IsIconic(Hwnd(*this)))
        ShowWindow(Hwnd(*this), SW_RESTORE);
    Open();
}
