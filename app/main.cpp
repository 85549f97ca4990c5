// Tallomir: plays short voice recordings, drawn at random from a folder, at
// random moments.

#include "App.h"
#include "CommandLine.h"
#include "MediaControls.h"
#include "Options.h"
#include "Prompt.h"
#include "TemplateSchedule.h"
#include "VoicesHome.h"
#include "qndTallomirAPort.h"

#include <cstdio>
#include <optional>

namespace {

// What the command line says before any window opens: an exit code, or
// nothing when the program is to start.
std::optional<int> EndEarly(const ParsedOptions& parsed)
{
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tallomir: %s\n%s", parsed.error.c_str(), UsageText().c_str());
        return 2;
    }
    if (parsed.options.help || parsed.options.version) {
        std::fputs((parsed.options.help ? UsageText() : VersionText()).c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

void AppMain()
{
    const ParsedOptions parsed = ParseOptions(CommandLine());
    if (const std::optional<int> code = EndEarly(parsed)) {
        SetExitCode(*code);
        return;
    }
    const Options& options = parsed.options;
    // Started from the desktop's menu: play from the voices home. Started
    // from a terminal: the templates are the sub-folders of the working
    // directory, as they always were.
    if (options.voicesHome) {
        std::string problem;
        if (!EnterVoicesHome(problem)) {
            std::fprintf(stderr, "tallomir: %s\n", problem.c_str());
            Exclamation(PlainText(problem));
            SetExitCode(1);
            return;
        }
    }
    qndTallomirAPort window;
    std::optional<TemplateSchedule> schedule;
    if (options.awakeAt)
        schedule.emplace(window, *options.awakeAt, *options.asleepAt);
    if (options.templateName)
        ChooseTemplateByName(window, *options.templateName);
    else if (schedule)
        schedule->ChooseTemplateOfTheHour();
    const MediaControls mediaControls(PlayerViewOf(window));
    // Pressed once the event loop runs, that is once the window is up.
    if (options.run)
        window.PostCallback([&window] { window.RunClicked(); });
    window.Run();
}

}  // namespace

#ifdef _WIN32
// The Windows entry reads its wide command line itself; a GUI program there
// has no terminal to answer --help in.
GUI_APP_MAIN { AppMain(); }
#else
// The options are read before the toolkit starts, so help, the version and a
// wrong option need neither a display nor a sound system.
int main(int argc, char** argv)
{
    if (const std::optional<int> code = EndEarly(ParseOptions(std::vector<std::string>(argv + 1, argv + argc))))
        return *code;
    return RunGuiApp(argc, argv, AppMain);
}
#endif
