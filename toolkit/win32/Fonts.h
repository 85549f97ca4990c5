#pragma once
// The interface font and the screen's scale it follows.

#include <windows.h>

// The system's message font at the window's resolution: every control uses it.
HFONT UiFont();
// The screen's resolution the process started with, in dots per inch.
UINT SystemDpi();
// Makes the interface font the one for `dpi` (a window moved to a monitor of
// another scale) and returns the one it was, for the caller to delete once
// no control uses it.
HFONT ReplaceUiFont(UINT dpi);
