#pragma once
// The thread's message loop (InstallTimerPump runs the timer queue from it).

#include <windows.h>

// Dispatches this thread's messages until `done` turns true, with Tab and
// Enter working in `window` as in a dialog. A WM_QUIT that comes meanwhile
// ends the loop and is posted again, for the loop outside to end on.
void RunMessagesUntil(HWND window, const bool& done);
