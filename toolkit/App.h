#pragma once
// The process entry of a GUI program: starts the toolkit, calls the
// application main and shuts the toolkit down again.

int RunGuiApp(int argc, char** argv, void (*appMain)());

// Plugs the timer queue into the running event loop; RunGuiApp does this, and
// tests that run a real event loop do it too.
void InstallTimerPump();

#ifdef _WIN32
// A wide-character GUI program (-municode -mwindows): the backend reads the
// command line from the system in UTF-16 itself.
#define GUI_APP_MAIN                                                       \
    static void GuiMainFn_();                                              \
    extern "C" int wmain(int, wchar_t**) { return RunGuiApp(0, nullptr, GuiMainFn_); } \
    static void GuiMainFn_()
#else
#define GUI_APP_MAIN                                                       \
    static void GuiMainFn_();                                              \
    int main(int argc, char** argv) { return RunGuiApp(argc, argv, GuiMainFn_); } \
    static void GuiMainFn_()
#endif
