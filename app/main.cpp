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
#include <string>

namespace {

// What the command line says before any window opens: an exit code, or
// nothing when the program is to start.
std::optional<int> EndEarly(const ParsedOptions& parsed)
{
    if (!parsed.error.empty()) {
        AnswerCommandLine("tallomir: " + parsed.error + "\n" + UsageText(), true);
        return 2;
    }
    if (parsed.options.help || parsed.options.version) {
        AnswerCommandLine(parsed.options.help ? UsageText() : VersionText(), false);
        return 0;
    }
    return std::nullopt;
}

std::optional<int> EndEarlyOn(const std::vector<std::string>& arguments)
{
    return EndEarly(ParseOptions(arguments));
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
    const bool leftAlone = LeftToItself(options);
    // Options that choose the start template (or may be left without anyone to
    // close a box) read only the folder they end up with.
    qndTallomirAPort window(leftAlone || options.templateName ? qndTallomirAPort::StartScan::Later
                                                              : qndTallomirAPort::StartScan::WhileAwake);
    window.Levels().SetTarget(options.loudness);
    if (leftAlone)
        window.LeaveToItself();
    std::optional<TemplateSchedule> schedule;
    if (options.awakeAt)
        schedule.emplace(window, *options.awakeAt, *options.asleepAt);
    ChooseStartTemplate(window, options.templateName, schedule ? &*schedule : nullptr);
    const MediaControls mediaControls(PlayerViewOf(window));
    // Pressed once the event loop runs, that is once the window is up.
    if (options.run)
        window.PostCallback([&window] { window.RunClicked(); });
    window.Run();
}

}  // namespace

// The options are read before the toolkit starts where a terminal can see
// the answer; the Windows entry reads its wide command line itself.
GUI_APP_MAIN_ANSWERING(EndEarlyOn) { AppMain(); }
