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

// The local wall clock as one count: milliseconds since 1970-01-01 00:00 as
// the clock on the wall reads it, so a day is 86,400,000 of them and the
// clocks going back an hour sets it back an hour.
int64_t LocalWallMs(int64_t epochMs);
int64_t LocalWallMsNow();

class DaySchedule {
public:
    enum class Period { Awake, Asleep };
    static constexpr int64_t kDayMs = 24 * 3600 * int64_t{1000};
    // The timer queue's clock stands still while the machine sleeps: the wall
    // clock is read again at least this often, so a switch missed in a
    // suspend comes at most this late, and a change of the clock is followed.
    static constexpr int kRecheckMs = 60 * 1000;

    // The two times must differ. wallMs reads the local wall clock as
    // LocalWallMs does; tests drive it from the manual clock.
    DaySchedule(TimeOfDay awakeAt, TimeOfDay asleepAt, std::function<int64_t()> wallMs = LocalWallMsNow);
    ~DaySchedule();
    DaySchedule(const DaySchedule&) = delete;
    DaySchedule& operator=(const DaySchedule&) = delete;

    Period PeriodNow() const;
    // Arms the timer: from now on, onSwitch runs on the GUI thread each time
    // the wall clock reaches one of the two times and the period changes,
    // with the new period.
    void Start(std::function<void(Period)> onSwitch);

private:
    // One switch time on one calendar day, as a wall-clock count.
    struct Occurrence {
        int64_t at = 0;
        Period period = Period::Awake;
    };

    // The latest switch time the wall clock has reached, and the next one.
    Occurrence Latest(int64_t wall) const;
    int64_t Next(int64_t wall) const;
    void Arm();
    void Check();

    int64_t awakeMs;
    int64_t asleepMs;
    std::function<int64_t()> wallMs;
    std::function<void(Period)> onSwitch;
    // The switch time that made the current period. A wall clock set back
    // behind it, or an hour the clocks repeat, reaches no switch time that is
    // later, so each time of each calendar day switches at most once.
    Occurrence current;
};
