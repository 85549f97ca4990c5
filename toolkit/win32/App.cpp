#include "App.h"
#include "CommandLine.h"

#include <windows.h>

namespace {

// Sharp text and true pixel sizes at the screen's resolution: the layout
// zoom follows the font the system gives at that resolution, taken once.
// The program's manifest asks for this before it starts (per monitor where
// the system can); the call stands for the test programs, which have none.
void BecomeDpiAware() { SetProcessDPIAware(); }

} // namespace

int RunGuiApp(int, char**, void (*appMain)())
{
    BecomeDpiAware();
    InstallTimerPump();
    appMain();
    return GetExitCode();
}
