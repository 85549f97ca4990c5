#pragma once
// The top windows of this thread, as the boxes and the controls being made
// find them: each TopWindow's window is of one class, and carries a mark
// from its close until it is opened again.

#include <windows.h>

inline constexpr wchar_t kTopWindowClass[] = L"TallomirTopWindow";

// Marks a top window closed (the program is ending), or opened again.
void MarkClosing(HWND window, bool closing);

// The window a box belongs to: the program's top window, the one shown where
// there are more, or none before there is one. A box stands centred on it
// and the window takes no input while the box stands.
HWND BoxOwner();
// A top window of this thread not yet opened, or none: the controls made
// meanwhile are made in it.
HWND TopWindowBeingBuilt();
// True once a top window has been closed and the program is ending: no box
// may open any more, as nobody would see it.
bool TopWindowClosing();
