#include "PlayerDoor.h"

#include "Prompt.h"
#include "TimerQueue.h"
#include "Utf8.h"

namespace {

std::string Shown(const std::string& folder) { return ReadableName(folder); }

// Only reads the player, raises its window or asks nothing: never opens a box.
bool OnlyLooks(const Request& request)
{
    return !request.templateName && (request.command == Command::Status || request.command == Command::Show ||
                                      request.command == Command::Nothing);
}

// What a request does to the running state: Show, Status and Nothing leave it.
Command RunPart(Command command)
{
    switch (command) {
    case Command::Run:
    case Command::Stop:
    case Command::Toggle:
        return command;
    default:
        return Command::Nothing;
    }
}

} // namespace

PlayerDoor::PlayerDoor(PlayerView v, std::function<std::time_t()> clock) : view(std::move(v)), now(std::move(clock))
{
    previousWatch = SetBoxWatch([this](bool standing) { BoxesStanding(standing); });
    // The window tells of each voice that starts and of each press of Run or
    // Stop; a change that leaves the running state as it was is a voice's
    // start, the same file again among them.
    wasRunning = view.isRunning();
    changed = view.whenChanged.Add([this] {
        const bool running = view.isRunning();
        if (running == wasRunning && !view.lastVoice().empty()) {
            stampedVoice = view.lastVoice();
            stampedAt = now();
        }
        wasRunning = running;
    });
}

PlayerDoor::~PlayerDoor()
{
    view.whenChanged.Remove(changed);
    SetBoxWatch(std::move(previousWatch));
    TimerQueue::Instance().KillAll(this);
}

void PlayerDoor::Post(std::function<void()> callback)
{
    view.post([alive = std::weak_ptr<bool>(alive), callback = std::move(callback)] {
        if (!alive.expired())
            callback();
    });
}

Request PlayerDoor::Fold(const Request& earlier, const Request& later)
{
    Request folded{Command::Nothing, later.templateName ? later.templateName : earlier.templateName};
    const Command first = RunPart(earlier.command);
    const Command then = RunPart(later.command);
    if (then == Command::Run || then == Command::Stop)
        folded.command = then;
    else if (then == Command::Nothing)
        folded.command = first;
    else if (first == Command::Nothing)
        folded.command = Command::Toggle;
    else if (first == Command::Toggle)
        folded.command = Command::Nothing;
    else
        folded.command = first == Command::Run ? Command::Stop : Command::Run;
    return folded;
}

Answer PlayerDoor::Enter(const Request& request, From from)
{
    const TemplateView::Chooser by =
        from == From::LaterStart ? TemplateView::Chooser::LaterStart : TemplateView::Chooser::Person;
    if (!BoxStands()) {
        // A box that just closed may have left something held: it goes first.
        CarryHeld();
        return Carry(request, by);
    }
    if (OnlyLooks(request))
        return Carry(request, by);
    if (request.templateName && !view.hasTemplate(*request.templateName))
        return {1, "no template \"" + Shown(*request.templateName) + "\" in this folder\n"};
    if (request.command == Command::Show)
        view.raise();
    held = Fold(held.value_or(Request{Command::Nothing, std::nullopt}), request);
    if (request.templateName)
        heldBy = by;
    if (*held == Request{Command::Nothing, std::nullopt})
        held.reset();
    switchLast = false;
    return {0, kHeldText};
}

void PlayerDoor::EnterSwitch(std::function<void()> step)
{
    if (!BoxStands()) {
        CarryHeld();
        step();
        return;
    }
    heldSwitch = std::move(step);
    switchLast = true;
}

void PlayerDoor::Ask(const Request& request, Reply reply)
{
    auto once = std::make_shared<Reply>(std::move(reply));
    const std::shared_ptr<Reply> outer = std::exchange(answering, once);
    const Answer answer = Enter(request, From::LaterStart);
    answering = outer;
    if (*once)
        (*once)(answer);
}

void PlayerDoor::BoxesStanding(bool standing)
{
    if (standing) {
        if (answering && *answering)
            std::exchange(*answering, nullptr)({0, kBoxOpenedText});
        return;
    }
    if (held || heldSwitch)
        TimerQueue::Instance().Set(this, 0, [this] { CarryHeld(); });
}

void PlayerDoor::CarryHeld()
{
    // Another box may stand by now: what is held waits for that one too.
    if (BoxStands() || (!held && !heldSwitch))
        return;
    const std::optional<Request> request = std::exchange(held, std::nullopt);
    std::function<void()> step = std::exchange(heldSwitch, nullptr);
    if (step && !switchLast)
        step();
    if (request)
        Carry(*request, heldBy);
    if (step && switchLast)
        step();
}

Answer PlayerDoor::StatusText() const
{
    const std::string voice = view.lastVoice();
    // The window's path is the folder, a slash and the file's name, in UTF-8.
    const std::string name = voice.substr(voice.rfind('/') + 1);
    return {0, std::string(view.isRunning() ? "running" : "stopped") + "\n" + "template: " +
                   Shown(view.templateFolder()) + "\n" + "last voice: " +
                   (name.empty() ? std::string("none")
                                 : ReadableName(name) + " at " + (stampedVoice.empty() ? std::string() : LocalTimeText(stampedAt))) +
                   "\n"};
}

Answer PlayerDoor::Carry(const Request& request, TemplateView::Chooser by)
{
    const bool wasRunningNow = view.isRunning();
    const Command command = request.command;
    // What the player is to be doing once the command is carried out.
    const bool endRunning = command == Command::Run || (command == Command::Toggle && !wasRunningNow) ||
                            (command != Command::Stop && command != Command::Toggle && wasRunningNow);
    std::string text;
    bool switched = false;
    if (request.templateName && *request.templateName != view.templateFolder()) {
        if (!view.hasTemplate(*request.templateName))
            return {1, "no template \"" + Shown(*request.templateName) + "\" in this folder\n"};
        // The list cannot change while voices play: stop, choose, run again.
        if (wasRunningNow)
            view.pressRun();
        view.chooseTemplate(*request.templateName, by);
        switched = true;
    }
    if (request.templateName)
        text += "template: " + Shown(view.templateFolder()) + "\n";
    if (endRunning != view.isRunning())
        view.pressRun();
    if (endRunning && !view.isRunning())
        return {1, text + "not started: no voice could be played in template: " + Shown(view.templateFolder()) + "\n"};

    switch (command) {
    case Command::Show:
        // Nothing printed: a second click on a shortcut has nobody to read it
        // (on Windows it would stand in a box).
        view.raise();
        break;
    case Command::Nothing:
        break;
    case Command::Run:
        text += (wasRunningNow && !switched ? "running already: " : "started: ") + Shown(view.templateFolder()) + "\n";
        break;
    case Command::Stop:
        text += wasRunningNow ? "stopped\n" : "stopped already\n";
        break;
    case Command::Toggle:
        text += endRunning ? "started: " + Shown(view.templateFolder()) + "\n" : std::string("stopped\n");
        break;
    case Command::Status:
        text += StatusText().text;
        break;
    }
    return {0, text};
}
