/*
 * Finds the template folder for a time of day and moves the window to it, or to one a person
 * named. A period change runs from the schedule's callback through Enter, which passes it to the
 * enter hook when one is set, into Switch. Switch acts at once, polls until the voices are quiet,
 * or stores the change in kept, which RunStarts takes up when a run begins.
 */
#include "TemplateSchedule.h"

#include "Prompt.h"
#include "TimerQueue.h"
#include "Utf8.h"
#include "VoiceTemplate.h"

bool ChooseTemplateByName(TemplateView& window, const std::string& name)
{
    if (window.SwitchTemplate(name, TemplateView::Chooser::Person))
        return true;
    std::string names;
    // Appended piece by piece: "\n" + value makes GCC 12 warn falsely (-Wrestrict).
    for (const TemplateList::Entry& entry : window.Templates().entries) {
        names += '\n';
        names += entry.name;
    }
    const std::string text = "There is no template \"" + ReadableName(name) + "\".\n" +
                             (names.empty() ? std::string("There are no templates here.") : "The templates are:" + names);
    // Nobody is there to close a box: the log says it on one line.
    if (window.LeftAlone())
        window.AppendLog(OneLine(text) + "\n");
    else
        Exclamation(PlainText(text));
    return false;
}

std::string TemplateForPeriod(const TemplateList& templates, DaySchedule::Period period)
{
    // Awake gives a fixed folder without looking in the list; for Asleep the first match in list
    // order wins, and an empty result means there is none.
    if (period == DaySchedule::Period::Awake)
        return kStartTemplate;
    for (const TemplateList::Entry& entry : templates.entries) {
        if (entry.folder.starts_with(kAsleepPrefix))
            return entry.folder;
    }
    return {};
}

void ChooseStartTemplate(TemplateView& window, const std::optional<std::string>& named,
                         const TemplateSchedule* schedule)
{
    // A name that fails has been reported by now, and the start falls through to the schedule's
    // folder, then to the one already chosen.
    if (named && ChooseTemplateByName(window, *named))
        return;
    const TemplateList templates = window.Templates();
    std::string folder = schedule ? TemplateForPeriod(templates, schedule->PeriodNow()) : std::string();
    if (folder.empty())
        folder = templates.chosen.value_or(std::string());
    // A window whose start scan waited for the options reads its folder now.
    if (templates.chosen != folder || window.StartScanPending())
        window.ChooseTemplate(folder, TemplateView::Chooser::Schedule);
}

TemplateSchedule::TemplateSchedule(TemplateView& w, TimeOfDay awakeAt, TimeOfDay asleepAt,
                                   std::function<int64_t()> wallMs)
    : window(w), schedule(awakeAt, asleepAt, std::move(wallMs))
{
    window.WhenRunStarts = [this] { RunStarts(); };
    schedule.Start([this](DaySchedule::Period to) { Enter(to, 0); });
}

TemplateSchedule::~TemplateSchedule()
{
    // The hook and the poll timer both capture this, so neither may outlast the object.
    window.WhenRunStarts = nullptr;
    TimerQueue::Instance().KillAll(this);
}

void TemplateSchedule::Choose(const std::string& folder)
{
    window.ChooseTemplate(folder, TemplateView::Chooser::Schedule);
    window.AppendLog("Schedule switched to template: " + ReadableName(folder) + "\n");
}

void TemplateSchedule::RunStarts()
{
    const std::optional<Kept> switched = kept;
    // Cleared before any test, so a kept switch gets one chance: if PersonChoices has moved since
    // it was stored, say from 2 to 3, it is dropped.
    kept.reset();
    if (!switched || switched->personChoices != window.PersonChoices())
        return;
    // Looked up afresh, as the list may have changed since the switch was kept.
    const TemplateList templates = window.Templates();
    const std::string folder = TemplateForPeriod(templates, switched->to);
    if (!folder.empty() && templates.chosen != folder)
        Choose(folder);
}

void TemplateSchedule::Enter(DaySchedule::Period to, int waitedMs)
{
    if (enter)
        enter([this, to, waitedMs] { Switch(to, waitedMs); });
    else
        Switch(to, waitedMs);
}

void TemplateSchedule::Switch(DaySchedule::Period to, int waitedMs)
{
    const std::string folder = TemplateForPeriod(window.Templates(), to);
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
    // Only the move to Asleep waits for a sounding voice. Each poll adds kQuietPollMs, so the
    // third carries 3 * kQuietPollMs, and at kQuietWaitLimitMs the switch goes ahead regardless.
    // Going back through Enter tests the running state again, so a run stopped meanwhile ends in
    // kept.
    if (to == DaySchedule::Period::Asleep && window.AnySlotPlaying() && waitedMs < kQuietWaitLimitMs) {
        TimerQueue::Instance().Set(this, kQuietPollMs, [this, to, waitedMs] { Enter(to, waitedMs + kQuietPollMs); });
        return;
    }
    // Must come before the second RunClicked, or RunStarts could apply an older kept switch over
    // this one.
    kept.reset();
    // Stop ends the day's chains and their waits; Run starts the night's alone.
    window.RunClicked();
    Choose(folder);
    window.RunClicked();
}
