#include "TemplateSchedule.h"

#include "Prompt.h"
#include "TimerQueue.h"
#include "Utf8.h"
#include "VoiceTemplate.h"
#include "qndTallomirAPort.h"

#include <algorithm>

bool ChooseTemplateByName(qndTallomirAPort& window, const std::string& name)
{
    if (window.SwitchTemplate(name, qndTallomirAPort::Chooser::Person))
        return true;
    const DropList& list = window.curTemplate;
    std::string names;
    // Appended piece by piece: "\n" + value makes GCC 12 warn falsely (-Wrestrict).
    for (int i = 0; i < list.GetCount(); ++i) {
        names += '\n';
        names += list.GetValue(i);
    }
    const std::string text = "There is no template \"" + ReadableName(name) + "\".\n" +
                             (names.empty() ? std::string("There are no templates here.") : "The templates are:" + names);
    // Nobody is there to close a box: the log says it on one line.
    if (window.LeftAlone()) {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        window.AppendLog(line + "\n");
    } else {
        Exclamation(PlainText(text));
    }
    return false;
}

std::string TemplateForPeriod(const qndTallomirAPort& window, DaySchedule::Period period)
{
    if (period == DaySchedule::Period::Awake)
        return kStartTemplate;
    const DropList& list = window.curTemplate;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetKey(i).starts_with(kAsleepPrefix))
            return list.GetKey(i);
    }
    return {};
}

void ChooseStartTemplate(qndTallomirAPort& window, const std::optional<std::string>& named,
                         const TemplateSchedule* schedule)
{
    if (named && ChooseTemplateByName(window, *named))
        return;
    std::string folder = schedule ? TemplateForPeriod(window, schedule->PeriodNow()) : std::string();
    if (folder.empty())
        folder = window.curTemplate.GetData().value_or(std::string());
    // A window whose start scan waited for the options reads its folder now.
    if (window.curTemplate.GetData() != folder || window.StartScanPending())
        window.ChooseTemplate(folder, qndTallomirAPort::Chooser::Schedule);
}

TemplateSchedule::TemplateSchedule(qndTallomirAPort& w, TimeOfDay awakeAt, TimeOfDay asleepAt,
                                   std::function<int64_t()> wallMs)
    : window(w), schedule(awakeAt, asleepAt, std::move(wallMs))
{
    window.WhenRunStarts = [this] { RunStarts(); };
    schedule.Start([this](DaySchedule::Period to) { Switch(to, 0); });
}

TemplateSchedule::~TemplateSchedule()
{
    window.WhenRunStarts = nullptr;
    TimerQueue::Instance().KillAll(this);
}

void TemplateSchedule::Choose(const std::string& folder)
{
    window.ChooseTemplate(folder, qndTallomirAPort::Chooser::Schedule);
    window.AppendLog("Schedule switched to template: " + ReadableName(folder) + "\n");
}

void TemplateSchedule::RunStarts()
{
    const std::optional<Kept> switched = kept;
    kept.reset();
    if (!switched || switched->personChoices != window.PersonChoices())
        return;
    const std::string folder = TemplateForPeriod(window, switched->to);
    if (!folder.empty() && window.curTemplate.GetData() != folder)
        Choose(folder);
}

void TemplateSchedule::Switch(DaySchedule::Period to, int waitedMs)
{
    const std::string folder = TemplateForPeriod(window, to);
    if (folder.empty()) {
        window.AppendLog("Schedule: no template begins with \"while asleep\"\n");
        return;
    }
    if (!window.IsRunning()) {
        // A run that found nothing to play is still wanted: the next period
        // may have voices. Stopped or paused, the switch waits for the next Run.
        if (window.FoundNothingToPlay()) {
            Choose(folder);
            window.RunClicked();
        } else {
            kept = Kept{to, window.PersonChoices()};
            window.AppendLog("Schedule keeps template for the next run: " + ReadableName(folder) + "\n");
        }
        return;
    }
    if (to == DaySchedule::Period::Asleep && window.AnySlotPlaying() && waitedMs < kQuietWaitLimitMs) {
        TimerQueue::Instance().Set(this, kQuietPollMs, [this, to, waitedMs] { Switch(to, waitedMs + kQuietPollMs); });
        return;
    }
    kept.reset();
    // Stop ends the day's chains and their waits; Run starts the night's alone.
    window.RunClicked();
    Choose(folder);
    window.RunClicked();
}
