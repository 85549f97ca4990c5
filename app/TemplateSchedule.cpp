#include "TemplateSchedule.h"

#include "Prompt.h"
#include "TimerQueue.h"
#include "Utf8.h"
#include "VoiceTemplate.h"
#include "qndTallomirAPort.h"

bool ChooseTemplateByName(qndTallomirAPort& window, const std::string& name)
{
    DropList& list = window.curTemplate;
    std::string names;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list.GetKey(i) == name) {
            list.SetData(name);
            window.TemplateChanged();
            return true;
        }
        names += "\n" + list.GetValue(i);
    }
    Exclamation(PlainText("There is no template \"" + ReadableName(name) + "\".\n" +
                          (names.empty() ? std::string("There are no templates here.") : "The templates are:" + names)));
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

TemplateSchedule::TemplateSchedule(qndTallomirAPort& w, TimeOfDay awakeAt, TimeOfDay asleepAt,
                                   std::function<int64_t()> wallMs)
    : window(w), schedule(awakeAt, asleepAt, std::move(wallMs))
{
    schedule.Start([this](DaySchedule::Period to) { Switch(to, 0); });
}

TemplateSchedule::~TemplateSchedule() { TimerQueue::Instance().KillAll(this); }

void TemplateSchedule::ChooseTemplateOfTheHour()
{
    const std::string folder = TemplateForPeriod(window, schedule.PeriodNow());
    if (!folder.empty() && window.curTemplate.GetData() != folder)
        ChooseTemplateByName(window, folder);
}

void TemplateSchedule::Switch(DaySchedule::Period to, int waitedMs)
{
    // Stopped by hand: the schedule leaves the window alone.
    if (!window.IsRunning())
        return;
    const std::string folder = TemplateForPeriod(window, to);
    if (folder.empty()) {
        window.AppendLog("Schedule: no template begins with \"while asleep\"\n");
        return;
    }
    if (to == DaySchedule::Period::Asleep && window.AnySlotPlaying() && waitedMs < kQuietWaitLimitMs) {
        TimerQueue::Instance().Set(this, kQuietPollMs, [this, to, waitedMs] { Switch(to, waitedMs + kQuietPollMs); });
        return;
    }
    window.RunClicked();
    window.curTemplate.SetData(folder);
    window.TemplateChanged();
    window.AppendLog("Schedule switched to template: " + ReadableName(folder) + "\n");
    // Run as a second click: the ends of the voices Stop cut, posted before
    // it, then find the window stopped and arm no wait in the new run.
    window.PostCallback([&w = window] {
        if (!w.IsRunning())
            w.RunClicked();
    });
}
