/*
 * The frame options are stored before ApplyFlags runs, and each setter returns the window for
 * chaining.
 */
#include "TopWindow.h"

TopWindow& TopWindow::Sizeable(bool b)
{
    sizeable = b;
    ApplyFlags();
    return *this;
}

TopWindow& TopWindow::MinimizeBox(bool b)
{
    minimizeBox = b;
    ApplyFlags();
    return *this;
}

TopWindow& TopWindow::MaximizeBox(bool b)
{
    maximizeBox = b;
    ApplyFlags();
    return *this;
}

void TopWindow::ShownMayHaveChanged()
{
    const bool shown = IsShown();
    if (shown == wasShown)
        return;
    // Stored before firing, so a handler that leads back here does not fire again for the same
    // change.
    wasShown = shown;
    WhenShownChanged();
}
