// Tallomir: plays short voice recordings, drawn at random from a folder, at
// random moments.

#include "App.h"
#include "qndTallomirAPort.h"

GUI_APP_MAIN
{
    qndTallomirAPort window;
    window.Run();
}
