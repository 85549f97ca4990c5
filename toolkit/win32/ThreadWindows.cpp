#include "ThreadWindows.h"

namespace {

// Set on a top window from its close until it is opened again.
constexpr wchar_t kClosingProperty[] = L"TallomirClosing";

// Calls visit for each top window of this thread, until it returns false.
template <typename Visit>
void ForEachTopWindow(Visit visit)
{
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t windowClass[32];
            if (!GetClassNameW(window, windowClass, 32) || lstrcmpW(windowClass, kTopWindowClass) != 0)
                return TRUE;
            return (*reinterpret_cast<Visit*>(data))(window) ? TRUE : FALSE;
        },
        reinterpret_cast<LPARAM>(&visit));
}

} // namespace

void MarkClosing(HWND window, bool closing)
{
    if (closing)
        SetPropW(window, kClosingProperty, reinterpret_cast<HANDLE>(1));
    else
        RemovePropW(window, kClosingProperty);
}

HWND BoxOwner()
{
    // A window not shown yet (a box from its construction) owns the box as
    // well: it comes up disabled under it.
    HWND shown = nullptr;
    HWND hidden = nullptr;
    ForEachTopWindow([&](HWND window) {
        if (IsWindowVisible(window))
            shown = window;
        else if (!hidden)
            hidden = window;
        return !shown;
    });
    return shown ? shown : hidden;
}

HWND TopWindowBeingBuilt()
{
    HWND building = nullptr;
    ForEachTopWindow([&building](HWND window) {
        if (IsWindowVisible(window) || GetPropW(window, kClosingProperty))
            return true;
        building = window;
        return false;
    });
    return building;
}

bool TopWindowClosing()
{
    bool closing = false;
    ForEachTopWindow([&closing](HWND window) {
        closing = GetPropW(window, kClosingProperty) != nullptr;
        return !closing;
    });
    return closing;
}
