/*
 * Splits the day at two wall-clock times and calls back when the period changes. Times become
 * milliseconds on a local-time count, on which Latest and Next find the neighbouring switch times
 * by plain arithmetic. Start arms a timer; each Check compares the latest switch time with
 * current, arms the timer again and then reports a change.
 */
#include "DaySchedule.h"

#include "TimerQueue.h"

#include <algorithm>
#include <chrono>
#include <ctime>

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text)
{
    const size_t colon = text.find(':');
    // The minute always has two digits: "7:05" has its colon at 1 and a size of 4, while "7:5" is
    // refused.
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return std::nullopt;
    int parts[2] = {0, 0};
    const std::string_view fields[2] = {text.substr(0, colon), text.substr(colon + 1)};
    for (int i = 0; i < 2; ++i) {
        for (char c : fields[i]) {
            if (c < '0' || c > '9')
                return std::nullopt;
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    if (parts[0] > 23 || parts[1] > 59)
        return std::nullopt;
    return TimeOfDay{parts[0], parts[1]};
}

namespace {

// Rounds down where plain division rounds towards zero, so times before 1970 work: -1 by 1000
// gives -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes day 306 of
    // year 1969, in era 4: 584388 + 135080 - 719468 = 0.
    year -= month <= 2;
    const int64_t era = FloorDiv(year, 400);
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

}  // namespace

int64_t LocalWallMs(int64_t epochMs)
{
    const std::time_t seconds = static_cast<std::time_t>(FloorDiv(epochMs, 1000));
    // Only the GUI thread asks, so localtime's shared result is safe here.
    const std::tm* local = std::localtime(&seconds);
    if (!local)
        return epochMs;
    const int64_t days = DaysFromCivil(local->tm_year + int64_t{1900}, static_cast<unsigned>(local->tm_mon + 1),
                                       static_cast<unsigned>(local->tm_mday));
    const int64_t secondOfDay = (local->tm_hour * 60 + local->tm_min) * int64_t{60} + local->tm_sec;
    return (days * 86400 + secondOfDay) * 1000 + (epochMs - FloorDiv(epochMs, 1000) * 1000);
}

int64_t LocalWallMsNow()
{
    using namespace std::chrono;
    return LocalWallMs(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

DaySchedule::DaySchedule(TimeOfDay awakeAt, TimeOfDay asleepAt, std::function<int64_t()> wall)
    : awakeMs(awakeAt.Ms()), asleepMs(asleepAt.Ms()), wallMs(std::move(wall))
{
    current = Latest(wallMs());
}

DaySchedule::~DaySchedule() { TimerQueue::Instance().KillAll(this); }

DaySchedule::Occurrence DaySchedule::Latest(int64_t wall) const
{
    const int64_t midnight = FloorDiv(wall, kDayMs) * kDayMs;
    // Starts from yesterday's later switch, which holds before today's first one. With awake at
    // 07:00 and asleep at 23:00, 06:00 still belongs to yesterday's 23:00.
    Occurrence latest{midnight - kDayMs + std::max(awakeMs, asleepMs),
                      awakeMs > asleepMs ? Period::Awake : Period::Asleep};
    for (const Occurrence o : {Occurrence{midnight + awakeMs, Period::Awake},
                               Occurrence{midnight + asleepMs, Period::Asleep}}) {
        if (o.at <= wall && o.at > latest.at)
            latest = o;
    }
    return latest;
}

int64_t DaySchedule::Next(int64_t wall) const
{
    const int64_t midnight = FloorDiv(wall, kDayMs) * kDayMs;
    int64_t next = midnight + kDayMs + std::min(awakeMs, asleepMs);
    for (const int64_t at : {midnight + awakeMs, midnight + asleepMs}) {
        // Strictly later than wall, so Arm never asks for a wait of zero.
        if (at > wall && at < next)
            next = at;
    }
    return next;
}

DaySchedule::Period DaySchedule::PeriodNow() const { return Latest(wallMs()).period; }

void DaySchedule::Start(std::function<void(Period)> callback)
{
    onSwitch = std::move(callback);
    // Taken afresh, so a switch passed between construction and Start is not reported.
    current = Latest(wallMs());
    Arm();
}

void DaySchedule::Arm()
{
    const int64_t now = wallMs();
    const int64_t until = Next(now) - now;
    TimerQueue::Instance().Set(this, static_cast<int>(std::min<int64_t>(until, kRecheckMs)), [this] { Check(); });
}

void DaySchedule::Check()
{
    const Occurrence latest = Latest(wallMs());
    // Both conditions matter: a suspend across two switches finds a later time but the same
    // period, so current moves on without a callback.
    const bool changed = latest.at > current.at && latest.period != current.period;
    if (latest.at > current.at)
        current = latest;
    // Armed before the callback, which then finds the schedule already in its new state.
    Arm();
    if (changed && onSwitch)
        onSwitch(current.period);
}
