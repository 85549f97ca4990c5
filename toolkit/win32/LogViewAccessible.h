#pragma once
// The log view for screen readers on Windows: Active Accessibility's answer
// to WM_GETOBJECT, a read-only text whose value is the log, and each change
// announced as its value changed, as an edit control does.

#include "Win32.h"

class LogViewAccessible {
public:
    explicit LogViewAccessible(HWND window) : window(window) {}
    // A screen reader may hold the object longer than the window lives: from
    // then on it answers that the object is gone.
    ~LogViewAccessible();
    LogViewAccessible(const LogViewAccessible&) = delete;
    LogViewAccessible& operator=(const LogViewAccessible&) = delete;

    // The answer to WM_GETOBJECT; the object is made at the first query, as
    // only a screen reader or a test tool asks.
    LRESULT Answer(WPARAM wParam, LPARAM lParam);
    // Tells whoever listens that the text changed.
    void Changed() const;

private:
    HWND window;
    class AccessibleLog* object = nullptr;
    bool comStarted = false;
};
