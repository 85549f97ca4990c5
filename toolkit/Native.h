#pragma once
// What the shared part of the toolkit asks of the window system's backend
// (qt/ on Linux, win32/ on Windows). Only the toolkit's own sources include it.

#include "Ctrl.h"
#include "Prompt.h"

#include <string>
#include <string_view>

class LogModel;

namespace native {

// The interface font, from which the layout zoom is taken.
struct FontMetrics {
    double averageCharWidth;
    double lineHeight;
};
FontMetrics InterfaceFont();

void Destroy(NativeCtrl* ctrl);
// Makes child a child of parent, shows it and puts it above its siblings.
void Attach(NativeCtrl* parent, NativeCtrl* child);
// Takes child out of its parent, so that destroying the parent leaves it be.
void Detach(NativeCtrl* child);
void SetRect(NativeCtrl* ctrl, const Rect& rect);  // pixels, relative to the parent
Rect GetRect(const NativeCtrl* ctrl);
Size ClientSize(const NativeCtrl* ctrl);  // the room the children are placed in
void SetWantFocus(NativeCtrl* ctrl, bool wantFocus);
void SetEnabled(NativeCtrl* ctrl, bool enabled);
void SetName(NativeCtrl* ctrl, const char* id);

// Shows a modal box and returns when the user closes it. The text is UTF-8,
// already made readable; plain text is never taken as markup.
void ShowBox(PromptKind kind, const std::string& text, bool plain);
// A text longer than 600 characters (UTF-16 units: the About essays) goes
// into a scrolling pane of kLongTextPane, so the box never grows taller than
// the screen.
bool IsLongBoxText(std::string_view text);
inline constexpr Size kLongTextPane{520, 360};

// The log's view (LineEdit): the model it draws, text added at its end,
// and the end brought back into sight.
const LogModel& LogOf(const NativeCtrl* log);
void LogAppend(NativeCtrl* log, std::string_view utf8);
void LogScrollToEnd(NativeCtrl* log);

} // namespace native
