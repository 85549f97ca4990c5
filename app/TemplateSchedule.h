#pragma once
// What the start options do to the built window: a template chosen by name,
// and the day/night schedule that stops, changes the template and runs again
// as a person at the window would.

#include "DaySchedule.h"

#include <cstdint>
#include <functional>
#include <string>

class qndTallomirAPort;

// Chooses the template as a choice in the list would. An unknown name shows a
// box that names the templates there are, and changes nothing.
bool ChooseTemplateByName(qndTallomirAPort& window, const std::string& name);

// "while awake", or the first template in the list whose name begins with
// "while asleep"; empty when the list has none.
std::string TemplateForPeriod(const qndTallomirAPort& window, DaySchedule::Period period);

class TemplateSchedule {
public:
    // A voice still sounding when the night begins is heard to its end first,
    // looked for this often, and cut after the longest wait all the same.
    static constexpr int kQuietPollMs = 250;
    static constexpr int kQuietWaitLimitMs = 60 * 1000;

    TemplateSchedule(qndTallomirAPort& window, TimeOfDay awakeAt, TimeOfDay asleepAt,
                     std::function<int64_t()> wallMs = LocalMsSinceMidnight);
    ~TemplateSchedule();
    TemplateSchedule(const TemplateSchedule&) = delete;
    TemplateSchedule& operator=(const TemplateSchedule&) = delete;

    // A start without a template named: the template of the hour.
    void ChooseTemplateOfTheHour();

private:
    void Switch(DaySchedule::Period to, int waitedMs);

    qndTallomirAPort& window;
    DaySchedule schedule;
};
