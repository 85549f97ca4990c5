#pragma once
// The day and the night of an unattended program: two times of day split the
// day into an awake and an asleep period, and a callback on the timer queue
// says when the period changes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int64_t Ms() const { return (hour * 60 + minute) * int64_t{60000}; }
    bool operator==(const TimeOfDay&) const = default;
};

// "HH:MM" (or "H:MM"), 00:00 to 23:59; nothing else.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);

// Milliseconds since the last local midnight, by the wall clock.
int64_t LocalMsSinceMidnight();

class DaySchedule {
public:
    enum class Period { Awake, Asleep };
    static constexpr int64_t kDayMs = 24 * 3600 * int64_t{1000};
    // The timer queue's clock stands still while the machine sleeps: the wall
    // clock is read again at least this often, so a switch missed in a
    // suspend comes at most this late, and a change of the clock is followed.
    static constexpr int kRecheckMs = 60 * 1000;

    // The two times must differ. wallMs gives the milliseconds since local
    // midnight; tests drive it from the manual clock.
    DaySchedule(TimeOfDay awakeAt, TimeOfDay asleepAt, std::function<int64_t()> wallMs = LocalMsSinceMidnight);
    ~DaySchedule();
    DaySchedule(const DaySchedule&) = delete;
    DaySchedule& operator=(const DaySchedule&) = delete;

    Period PeriodNow() const;
    // Arms the timer: from now on, onSwitch runs on the GUI thread each time
    // the period changes, with the new period.
    void Start(std::function<void(Period)> onSwitch);

private:
    void Arm();
    void Check();

    int64_t awakeMs;
    int64_t asleepMs;
    std::function<int64_t()> wallMs;
    std::function<void(Period)> onSwitch;
    Period current = Period::Awake;
};
