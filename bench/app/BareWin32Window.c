/* The floor for the Windows program's start-up: a bare Win32 window of the
 * program's layout size that also initialises PortAudio (MME), shown at once.
 * With --text it also holds a line of text, as any window with labels does.
 *   bare_win32_window.exe [--text] */

#include <portaudio.h>

#include <windows.h>

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)previous;
    if (Pa_Initialize() != paNoError)
        return 1;
    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(NULL, (LPCWSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassW(&windowClass);
    /* The program's layout size as the client area. */
    RECT frame = {0, 0, 560, 332};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowW(L"BareWindow", L"bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, NULL, NULL, instance, NULL);
    if (!window)
        return 1;
    if (lstrcmpW(commandLine, L"--text") == 0)
        CreateWindowW(L"EDIT", L"Tallomir", WS_CHILD | WS_VISIBLE | WS_BORDER, 8, 8, 120, 24, window, NULL, instance,
                      NULL);
    ShowWindow(window, show);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    Pa_Terminate();
    return (int)message.wParam;
}
