#pragma once
// Where controls stand and how large they are (the toolkit's native::SetRect,
// GetRect and ClientSize), and the heights of a drop list's parts.

#include <windows.h>

// Makes the rows of a drop list's open list as high as a line of the interface font.
void FitDropListRows(HWND combo);
