#include "TrayIcon.h"
#include "TrayWindow.h"
#include "Win32.h"

#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace {

constexpr UINT kCallbackMessage = kTrayCallback;
constexpr UINT kIconId = kTrayIconId;
constexpr UINT kFirstCommand = kTrayFirstCommand;

HICON MakeIcon(TrayIcon::Look look)
{
    const int size = GetSystemMetrics(SM_CXSMICON);
    const std::vector<uint32_t> pixels = TrayIcon::Pixels(look, size);
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size;  // top-down, as the pixels are
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP colour =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!colour)
        return nullptr;
    std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    // The alpha channel decides; the mask only has to be there.
    const HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return icon;
}

} // namespace

// A hidden window of its own receives the icon's clicks and the menu's
// commands, and the taskbar's "TaskbarCreated" broadcast (which message-only
// windows never get): when Explorer starts again, the icon is added again.
struct TrayIcon::Native {
    TrayIcon* owner = nullptr;
    HWND window = nullptr;
    NOTIFYICONDATAW data{};
    HICON running = nullptr;
    HICON stopped = nullptr;
    bool shown = false;
    // Whether the icon ever reached a taskbar.
    bool added = false;
    std::vector<TrayMenuItem> items;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        static const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
        auto* self = reinterpret_cast<Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!self)
            return DefWindowProcW(window, message, wParam, lParam);
        if (message == taskbarCreated) {
            if (self->shown && Shell_NotifyIconW(NIM_ADD, &self->data) && !self->added) {
                // The taskbar came after the program: the icon is there only now.
                self->added = true;
                self->owner->WhenHostAppears();
            }
            return 0;
        }
        switch (message) {
        case kCallbackMessage:
            if (LOWORD(lParam) == WM_LBUTTONUP)
                self->owner->WhenClicked();
            else if (LOWORD(lParam) == WM_RBUTTONUP || LOWORD(lParam) == WM_CONTEXTMENU)
                self->ShowMenu();
            return 0;
        case WM_COMMAND: {
            const UINT command = LOWORD(wParam);
            if (command < kFirstCommand || command - kFirstCommand >= self->items.size())
                return 0;
            // The action may replace the items, itself among them.
            const std::function<void()> action = self->items[command - kFirstCommand].action;
            if (action)
                action();
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
        }
    }

    void ShowMenu()
    {
        const HMENU menu = CreatePopupMenu();
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].label.empty()) {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            // An ampersand in a template's name is no mnemonic.
            std::wstring label = Wide(items[i].label);
            for (size_t at = label.find(L'&'); at != std::wstring::npos; at = label.find(L'&', at + 2))
                label.insert(at, 1, L'&');
            AppendMenuW(menu, MF_STRING | (items[i].checked.value_or(false) ? MF_CHECKED : MF_UNCHECKED),
                        kFirstCommand + i, label.c_str());
        }
        POINT at{};
        GetCursorPos(&at);
        // Without the foreground the menu would not close when the user clicks elsewhere.
        SetForegroundWindow(window);
        TrackPopupMenuEx(menu, TPM_RIGHTBUTTON, at.x, at.y, window, nullptr);
        PostMessageW(window, WM_NULL, 0, 0);
        DestroyMenu(menu);
    }
};

TrayIcon::TrayIcon() : native(std::make_unique<Native>())
{
    native->owner = this;
    native->window = CreateWindowExW(WS_EX_TOOLWINDOW, RegisterWindowClass(kTrayClass, Native::Procedure, -1), L"",
                                     WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(native->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(native.get()));
    native->running = MakeIcon(Look::Running);
    native->stopped = MakeIcon(Look::Stopped);
    NOTIFYICONDATAW& data = native->data;
    data.cbSize = sizeof data;
    data.hWnd = native->window;
    data.uID = kIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = native->stopped;
}

TrayIcon::~TrayIcon()
{
    if (native->shown)
        Shell_NotifyIconW(NIM_DELETE, &native->data);
    SetWindowLongPtrW(native->window, GWLP_USERDATA, 0);
    DestroyWindow(native->window);
    DestroyIcon(native->running);
    DestroyIcon(native->stopped);
}

bool TrayIcon::Show()
{
    // Wanted from now on, also if the taskbar comes only later.
    native->shown = true;
    native->added = Shell_NotifyIconW(NIM_ADD, &native->data) != FALSE;
    return native->added;
}

void TrayIcon::SetLook(Look look)
{
    // Called at every voice: the taskbar is told only of a change.
    const HICON icon = look == Look::Running ? native->running : native->stopped;
    if (icon == native->data.hIcon)
        return;
    native->data.hIcon = icon;
    if (native->shown)
        Shell_NotifyIconW(NIM_MODIFY, &native->data);
}

void TrayIcon::SetTooltip(const std::string& text)
{
    const std::wstring tip = Wide(text);
    // The system's tooltip holds 127 characters and a terminating zero.
    const size_t length = std::min(tip.size(), std::size(native->data.szTip) - 1);
    if (std::wstring_view(native->data.szTip) == std::wstring_view(tip.data(), length))
        return;
    std::copy_n(tip.begin(), length, native->data.szTip);
    native->data.szTip[length] = L'\0';
    if (native->shown)
        Shell_NotifyIconW(NIM_MODIFY, &native->data);
}

void TrayIcon::SetMenu(std::vector<TrayMenuItem> items) { native->items = std::move(items); }
