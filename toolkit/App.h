#pragma once
// The process entry of a GUI program: starts the toolkit, calls the
// application main and shuts the toolkit down again.

#include <optional>
#include <string>
#include <vector>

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

// The same, with the command line answered first where a terminal can see
// the answer: `early(arguments)` runs before the toolkit starts, so help, the
// version and a wrong option need no display, and an exit code it returns
// ends the process there. A Windows GUI program has no terminal: it reads
// its command line in the application main alone.
#ifdef _WIN32
#define GUI_APP_MAIN_ANSWERING(early)                                      \
    static void GuiMainFn_();                                              \
    extern "C" int wmain(int, wchar_t**) { (void)early; return RunGuiApp(0, nullptr, GuiMainFn_); } \
    static void GuiMainFn_()
#else
#define GUI_APP_MAIN_ANSWERING(early)                                      \
    static void GuiMainFn_();                                              \
    int main(int argc, char** argv)                                        \
    {                                                                      \
        const std::optional<int> code = early(std::vector<std::string>(argv + 1, argv + argc)); \
        return code ? *code : RunGuiApp(argc, argv, GuiMainFn_);          \
    }                                                                      \
    static void GuiMainFn_()
#endif
