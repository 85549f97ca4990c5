#pragma once
// The process entry of a GUI program: starts the toolkit, calls the
// application main and shuts the toolkit down again.

int RunGuiApp(int argc, char** argv, void (*appMain)());

// Plugs the timer queue into the running event loop; RunGuiApp does this, and
// tests that run a real event loop do it too.
void InstallTimerPump();

#define GUI_APP_MAIN                                                       \
    static void GuiMainFn_();                                              \
    int main(int argc, char** argv) { return RunGuiApp(argc, argv, GuiMainFn_); } \
    static void GuiMainFn_()
