#pragma once
// The Qt widget behind a control: the Linux backend's view of NativeCtrl, and
// the way tests of this backend reach a control's widget.

#include "Ctrl.h"

#include <QWidget>

inline NativeCtrl* ToNative(QWidget* widget) { return reinterpret_cast<NativeCtrl*>(widget); }

inline QWidget* ToWidget(const NativeCtrl* ctrl)
{
    return reinterpret_cast<QWidget*>(const_cast<NativeCtrl*>(ctrl));
}

inline QWidget* Widget(const Ctrl& ctrl) { return ToWidget(ctrl.Native()); }

// A top window has been closed while the program still runs (a box standing
// over it, say): the program is ending, and no new box should hold it up.
bool TopWindowClosing();
