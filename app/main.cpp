// Tallomir: plays short voice recordings, drawn at random from a folder, at
// random moments.

#include "App.h"
#include "CommandLine.h"
#include "Options.h"
#include "Prompt.h"
#include "TemplateSchedule.h"
#include "VoicesHome.h"
#include "qndTallomirAPort.h"

#include <cstdio>
#include <optional>

namespace {

// Runs in the toolkit, with the options already known to be good.
void AppMain()
{
    const Options options = ParseOptions(CommandLine()).options;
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
    // Pressed once the event loop runs, that is once the window is up.
    if (options.run)
        window.PostCallback([&window] { window.RunClicked(); });
    window.Run();
}

}  // namespace

// The options are read before the toolkit starts, so help, the version and a
// wrong option need neither a display nor a sound system.
int main(int argc, char** argv)
{
    const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tallomir: %s\n%s", parsed.error.c_str(), UsageText().c_str());
        return 2;
    }
    if (parsed.options.help || parsed.options.version) {
        std::fputs((parsed.options.help ? UsageText() : VersionText()).c_str(), stdout);
        return 0;
    }
    return RunGuiApp(argc, argv, AppMain);
}
