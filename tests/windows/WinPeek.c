/* Reads and drives another program's windows from inside the same Wine
 * prefix, where X11 tools see only pixels: the text of every control, the
 * standing message boxes, closing a window as its close box would.
 *   winpeek.exe texts TITLE    each child control of the top window TITLE:
 *                              a line "== CLASS" then its text (UTF-8)
 *   winpeek.exe boxes          each box standing: "== TITLE" then its controls
 *   winpeek.exe press-box      presses the button of the first box
 *   winpeek.exe box-owner      the title of the window the first box belongs
 *                              to (an empty line when it belongs to none)
 *   winpeek.exe close TITLE    sends the window WM_CLOSE
 *   winpeek.exe droplist       exits 0 when a drop list's list stands open
 *   winpeek.exe rect TITLE     where Wine places the window's client area on
 *                              the screen: "LEFT TOP WIDTH HEIGHT"
 *   winpeek.exe clipboard      the clipboard's text (UTF-8), then empties it, so
 *                              that a copy that failed is not read as a new one
 *   winpeek.exe shown TITLE    exits 0 when the window is visible and not minimized
 *   winpeek.exe tray-icon      exits 0 when the program's icon is in the
 *                              notification area
 *   winpeek.exe tray-click     a click on the icon, as the notification area
 *                              reports it to the program
 *   winpeek.exe tray-command N the menu's entry N (from 0, separators counted)
 *                              chosen, as the menu reports it
 * Exits 1 when there is no such window (no box for press-box). */

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

/* A control that does not answer in this time is reported as empty rather than hanging the test. */
enum { kAnswerMs = 5000 };

static void PrintUtf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* bytes = malloc((size_t)size);
    if (!bytes)
        return;
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, size, NULL, NULL);
    /* A control's own line breaks are CR LF. */
    for (const char* c = bytes; *c; c++)
        if (*c != '\r')
            putchar(*c);
    free(bytes);
}

static void PrintText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &length))
        length = 0;
    wchar_t* text = calloc(length + 1, sizeof(wchar_t));
    if (!text)
        return;
    DWORD_PTR copied = 0;
    if (length > 0)
        SendMessageTimeoutW(window, WM_GETTEXT, length + 1, (LPARAM)text, SMTO_ABORTIFHUNG, kAnswerMs, &copied);
    PrintUtf8(text);
    putchar('\n');
    free(text);
}

static BOOL CALLBACK PrintChild(HWND child, LPARAM unused)
{
    (void)unused;
    wchar_t className[128];
    GetClassNameW(child, className, 128);
    printf("== ");
    PrintUtf8(className);
    printf("\n");
    PrintText(child);
    return TRUE;
}

static HWND FindTop(const char* title)
{
    wchar_t wide[512];
    MultiByteToWideChar(CP_UTF8, 0, title, -1, wide, 512);
    return FindWindowW(NULL, wide);
}

struct Boxes {
    int print;
    HWND first;
};

/* A box is a visible top-level window with an owner, the system's message
 * box as well as a box of the program's own, or a modal frame of no window's
 * (a box shown before the program has a window). */
static BOOL CALLBACK VisitBox(HWND window, LPARAM data)
{
    struct Boxes* boxes = (struct Boxes*)data;
    const int modalFrame = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME) != 0;
    if (!IsWindowVisible(window) || (!GetWindow(window, GW_OWNER) && !modalFrame))
        return TRUE;
    if (!boxes->first)
        boxes->first = window;
    if (boxes->print) {
        printf("== ");
        PrintText(window);
        EnumChildWindows(window, PrintChild, 0);
    }
    return TRUE;
}

static BOOL CALLBACK FindButton(HWND child, LPARAM data)
{
    wchar_t className[16];
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"Button") != 0)
        return TRUE;
    *(HWND*)data = child;
    return FALSE;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: winpeek texts TITLE | boxes | press-box | box-owner | close TITLE | rect TITLE | droplist"
                        " | clipboard | shown TITLE | tray-icon | tray-click | tray-command N\n");
        return 2;
    }
    /* Line ends as the shell expects them, not the console's CR LF. */
    _setmode(_fileno(stdout), _O_BINARY);
    const char* command = argv[1];
    if (strcmp(command, "boxes") == 0 || strcmp(command, "press-box") == 0) {
        struct Boxes boxes = {strcmp(command, "boxes") == 0, NULL};
        EnumWindows(VisitBox, (LPARAM)&boxes);
        if (!boxes.first)
            return 1;
        if (!boxes.print) {
            HWND button = NULL;
            EnumChildWindows(boxes.first, FindButton, (LPARAM)&button);
            if (!button)
                return 1;
            PostMessageW(button, BM_CLICK, 0, 0);
        }
        return 0;
    }
    if (strcmp(command, "box-owner") == 0) {
        struct Boxes boxes = {0, NULL};
        EnumWindows(VisitBox, (LPARAM)&boxes);
        if (!boxes.first)
            return 1;
        HWND owner = GetWindow(boxes.first, GW_OWNER);
        if (owner)
            PrintText(owner);
        else
            putchar('\n');
        return 0;
    }
    if (strcmp(command, "droplist") == 0) {
        /* An open drop list shows its items in a top-level window of this class. */
        HWND list = FindWindowW(L"ComboLBox", NULL);
        return list && IsWindowVisible(list) ? 0 : 1;
    }
    if (strcmp(command, "clipboard") == 0) {
        if (!OpenClipboard(NULL))
            return 1;
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        const wchar_t* text = data ? GlobalLock(data) : NULL;
        if (text) {
            PrintUtf8(text);
            GlobalUnlock(data);
        }
        EmptyClipboard();
        CloseClipboard();
        return text ? 0 : 1;
    }
    /* The tray icon's window and messages, as toolkit/win32/TrayWindow.h has them. */
    HWND tray = FindWindowW(L"TallomirTray", NULL);
    if (strcmp(command, "tray-icon") == 0) {
        NOTIFYICONDATAW data = {0};
        data.cbSize = sizeof data;
        data.hWnd = tray;
        data.uID = 1;
        return tray && Shell_NotifyIconW(NIM_MODIFY, &data) ? 0 : 1;
    }
    if (strcmp(command, "tray-click") == 0) {
        DWORD_PTR result = 0;
        return tray && SendMessageTimeoutW(tray, WM_APP + 20, 1, WM_LBUTTONUP, SMTO_ABORTIFHUNG, kAnswerMs, &result) ? 0 : 1;
    }
    if (argc < 3)
        return 2;
    if (strcmp(command, "tray-command") == 0)
        return tray && PostMessageW(tray, WM_COMMAND, 100 + atoi(argv[2]), 0) ? 0 : 1;
    HWND top = FindTop(argv[2]);
    if (!top)
        return 1;
    if (strcmp(command, "texts") == 0) {
        EnumChildWindows(top, PrintChild, 0);
        return 0;
    }
    if (strcmp(command, "shown") == 0)
        return IsWindowVisible(top) && !IsIconic(top) ? 0 : 1;
    if (strcmp(command, "close") == 0) {
        PostMessageW(top, WM_CLOSE, 0, 0);
        return 0;
    }
    if (strcmp(command, "rect") == 0) {
        RECT client;
        POINT origin = {0, 0};
        if (!GetClientRect(top, &client) || !ClientToScreen(top, &origin))
            return 1;
        printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
        return 0;
    }
    return 2;
}
