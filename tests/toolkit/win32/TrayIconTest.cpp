// The tray icon's Win32 backend under the real message loop: the icon added
// to the notification area and added again when the taskbar comes back, a
// click on it, its menu as it opens (labels, marks) and its commands.

#include "TrayIcon.h"
#include "TrayWindow.h"
#include "Win32.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

HWND TrayWindow() { return FindWindowW(kTrayClass, nullptr); }

// Whether the notification area holds the icon: only an icon it holds can be modified.
bool IconInTray()
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = TrayWindow();
    data.uID = kTrayIconId;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// The open popup menu's entries as "label" or "label [x]"/"label [ ]"; the
// menu is closed after. Runs from a timer while the menu's own loop runs.
std::vector<std::wstring> seen;
void CALLBACK ReadMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    const HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup)
        return;
    KillTimer(nullptr, timer);
    const HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t label[128] = L"";
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = label;
        info.cch = 128;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR)
            seen.push_back(L"-");
        else
            seen.push_back(std::wstring(label) + ((info.fState & MFS_CHECKED) ? L" [x]" : L""));
    }
    EndMenu();
}

TEST(Win32TrayIcon, AddedClickedAndItsMenuActs)
{
    TrayIcon icon;
    int clicks = 0;
    std::vector<std::string> chosen;
    icon.WhenClicked << [&] { ++clicks; };
    icon.SetTooltip("Tallomir: stopped");
    icon.SetMenu({{"Run", [&] { chosen.push_back("Run"); }, std::nullopt},
                  {},
                  {"while awake", [&] { chosen.push_back("awake"); }, true},
                  {"R&B", [&] { chosen.push_back("R&B"); }, false}});
    ASSERT_TRUE(icon.Show()) << "no notification area to test in";
    ASSERT_NE(TrayWindow(), nullptr);
    EXPECT_TRUE(IconInTray());
    icon.SetLook(TrayIcon::Look::Running);
    EXPECT_TRUE(IconInTray());

    SendMessageW(TrayWindow(), kTrayCallback, kTrayIconId, WM_LBUTTONUP);
    SendMessageW(TrayWindow(), kTrayCallback, kTrayIconId, WM_MOUSEMOVE);
    EXPECT_EQ(clicks, 1) << "only a click counts, not the pointer passing";

    // The right button opens the menu; its entries as the user reads them.
    seen.clear();
    SetTimer(nullptr, 0, 50, ReadMenu);
    SendMessageW(TrayWindow(), kTrayCallback, kTrayIconId, WM_RBUTTONUP);
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"Run", L"-", L"while awake [x]", L"R&&B"}));

    // A chosen entry comes back as its command; a separator's or a stray one does nothing.
    for (const UINT item : {0u, 1u, 3u, 2u, 9u})
        SendMessageW(TrayWindow(), WM_COMMAND, kTrayFirstCommand + item, 0);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Run", "R&B", "awake"}));
}

TEST(Win32TrayIcon, AddedAgainWhenTheTaskbarComesBack)
{
    TrayIcon icon;
    ASSERT_TRUE(icon.Show());
    ASSERT_TRUE(IconInTray());
    // As when Explorer dies: its icons are gone.
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = TrayWindow();
    data.uID = kTrayIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    ASSERT_FALSE(IconInTray());
    SendMessageW(TrayWindow(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(IconInTray());
}

} // namespace
