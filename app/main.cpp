// Tallomir: plays short voice recordings, drawn at random from a folder, at
// random moments.

#include "App.h"
#include "CommandLine.h"
#include "KeptSettings.h"
#include "LogFile.h"
#include "InstanceStart.h"
#include "MediaControls.h"
#include "Options.h"
#include "PlayerDoor.h"
#include "PlayerTray.h"
#include "Prompt.h"
#include "TemplateSchedule.h"
#include "VoicesHome.h"
#include "qndTallomirAPort.h"

#include <cstdio>
#include <memory>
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
    if (parsed.options.listOutputs) {
        AnswerCommandLine(OutputListText(), false);
        return 0;
    }
    // --stop and --status only ask the folder's player: no display needed,
    // and never a box, the voices home's trouble included.
    const Request request = RequestFor(parsed.options);
    if (MayBecomePlayer(request))
        return std::nullopt;
    if (std::string problem; parsed.options.voicesHome && !EnterVoicesHome(problem)) {
        AnswerCommandLine("tallomir: " + OneLine(problem) + "\n", true);
        return 1;
    }
    return AskPlayer(request);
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
    // One player per folder: settled before the window is built.
    std::unique_ptr<InstanceChannel> channel;
    if (const std::optional<int> code = SettleInstance(RequestFor(options), channel)) {
        SetExitCode(*code);
        return;
    }
    const bool leftAlone = LeftToItself(options);
    // No folder is read until the start template is known: the one named,
    // the hour's, the one kept from the last run, else "while awake".
    qndTallomirAPort window(qndTallomirAPort::StartScan::Later);
    // Before the kept output is looked for: it may be one of the server's sinks.
    window.FollowOutputs();
    window.Levels().SetTarget(options.loudness);
    if (leftAlone)
        window.LeaveToItself();
    std::optional<TemplateSchedule> schedule;
    if (options.awakeAt)
        schedule.emplace(window, *options.awakeAt, *options.asleepAt);
    const bool keptTemplateWins = !options.templateName && !schedule;
    if (!keptTemplateWins)
        ChooseStartTemplate(window, options.templateName, schedule ? &*schedule : nullptr);
    // What a person set at earlier runs, under what the command line says.
    std::string noSettings;
    const KeptSettings kept(window, options.fresh ? std::filesystem::path() : KeptSettings::UserFile(noSettings),
                            keptTemplateWins, !options.loudness);
    if (options.output)
        window.ChooseOutputAtStart(*options.output);
    if (window.StartScanPending())
        ChooseStartTemplate(window, std::nullopt, nullptr);
    // Every log line also on disk, those of the start too.
    LogFile logFile = LogFile::ForUser([&window](const std::string& line) { window.AppendLog(line); });
    logFile.Write(window.text.GetText());
    logFile.Follow(window.WhenLogLine);
    // Every request from outside the window comes through here.
    PlayerDoor door(PlayerViewOf(window));
    if (schedule)
        schedule->EnterThrough([&door](std::function<void()> step) { door.EnterSwitch(std::move(step)); });
    std::optional<MediaControls> mediaControls;
    std::optional<PlayerTray> tray;
    // The icon, the media controls and later starts' requests: each costs
    // the session bus a round trip or more, so a window that shows waits for
    // none of them. A hidden one needs the icon first, to know a tray is there.
    auto reach = [&] {
        mediaControls.emplace(door);
        tray.emplace(window, door);
        if (channel)
            channel->Serve([&door](const Request& request, InstanceChannel::Reply reply) { door.Ask(request, std::move(reply)); },
                           [&window](std::function<void()> callback) { window.PostCallback(std::move(callback)); });
    };
    TopWindow::Start start = TopWindow::Start::Shown;
    if (options.hidden) {
        reach();
        start = tray->StartHidden(true);
    } else {
        window.PostCallback(reach);
    }
    // Pressed once the event loop runs, that is once the window is up.
    if (options.run)
        window.PostCallback([&window] { window.RunClicked(); });
    window.Run(start);
    // Closed: the folder is free for a new player at once, and no request
    // reaches a window on its way out.
    channel.reset();
}

}  // namespace

// The options are read before the toolkit starts where a terminal can see
// the answer; the Windows entry reads its wide command line itself.
GUI_APP_MAIN_ANSWERING(EndEarlyOn) { AppMain(); }
