#pragma once
// A control's window handle. The backend's facilities each have a header of
// their own, included here for the files that use most of them: text
// conversion (WideText.h), the interface font and scale (Fonts.h), the
// module's window classes and name (Module.h), the thread's top windows
// (ThreadWindows.h), the controls' windows and notifications
// (ControlRegistry.h), their places (Placement.h) and the message loop
// (MessageLoop.h).

#include <windows.h>

#include "Ctrl.h"

#include "ControlRegistry.h"
#include "Fonts.h"
#include "MessageLoop.h"
#include "Module.h"
#include "Placement.h"
#include "ThreadWindows.h"
#include "WideText.h"

inline NativeCtrl* ToNative(HWND window) { return reinterpret_cast<NativeCtrl*>(window); }
inline HWND ToHwnd(const NativeCtrl* ctrl) { return reinterpret_cast<HWND>(const_cast<NativeCtrl*>(ctrl)); }
inline HWND Hwnd(const Ctrl& ctrl) { return ToHwnd(ctrl.Native()); }
