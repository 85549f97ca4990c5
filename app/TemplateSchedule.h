#pragma once
// What the start options do to the built window: a template chosen by name,
// and the day/night schedule that stops, changes the template and runs again
// as a person at the window would.

#include "DaySchedule.h"
#include "TemplateView.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Chooses the template as a choice in the list would. An unknown name shows a
// box that names the templates there are, and changes nothing.
bool ChooseTemplateByName(TemplateView& window, const std::string& name);

// "while awake", or the first template in the list whose name begins with
// "while asleep"; empty when the list has none.
std::string TemplateForPeriod(const TemplateList& templates, DaySchedule::Period period);

class TemplateSchedule;

// The template the window starts with: the one named on the command line
// wins; else, under a schedule, the template of the hour; else the window's
// own start template stays.
void ChooseStartTemplate(TemplateView& window, const std::optional<std::string>& named,
                         const TemplateSchedule* schedule);

class TemplateSchedule {
public:
    // A voice still sounding when the night begins is heard to its end first,
    // looked for this often, and cut after the longest wait all the same.
    static constexpr int kQuietPollMs = 250;
    static constexpr int kQuietWaitLimitMs = 60 * 1000;

    TemplateSchedule(TemplateView& window, TimeOfDay awakeAt, TimeOfDay asleepAt,
                     std::function<int64_t()> wallMs = LocalWallMsNow);
    ~TemplateSchedule();
    TemplateSchedule(const TemplateSchedule&) = delete;
    TemplateSchedule& operator=(const TemplateSchedule&) = delete;

    DaySchedule::Period PeriodNow() const { return schedule.PeriodNow(); }

    // How a switch reaches the player: at once unless set, else through the
    // player's door, which holds it while a box stands.
    using Entry = std::function<void(std::function<void()>)>;
    void EnterThrough(Entry entry) { enter = std::move(entry); }

private:
    // A switch that came while the window was not running, carried out when
    // Run is next pressed unless a person chose a template after it.
    struct Kept {
        DaySchedule::Period to;
        int personChoices;
    };

    void Enter(DaySchedule::Period to, int waitedMs);
    void Switch(DaySchedule::Period to, int waitedMs);
    void RunStarts();
    // Chooses the period's template and logs the switch.
    void Choose(const std::string& folder);

    TemplateView& window;
    DaySchedule schedule;
    std::optional<Kept> kept;
    Entry enter;
};
