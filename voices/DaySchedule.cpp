#include "DaySchedule.h"

#include "TimerQueue.h"

#include <algorithm>
#include <chrono>
#include <ctime>

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text)
{
    const size_t colon = text.find(':');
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

int64_t LocalMsSinceMidnight()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Only the GUI thread asks, so localtime's shared result is safe here.
    const std::tm* local = std::localtime(&seconds);
    if (!local)
        return 0;
    const int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return ((local->tm_hour * 60 + local->tm_min) * int64_t{60} + local->tm_sec) * 1000 + ms;
}

DaySchedule::DaySchedule(TimeOfDay awakeAt, TimeOfDay asleepAt, std::function<int64_t()> wall)
    : awakeMs(awakeAt.Ms()), asleepMs(asleepAt.Ms()), wallMs(std::move(wall))
{
    current = PeriodNow();
}

DaySchedule::~DaySchedule() { TimerQueue::Instance().KillAll(this); }

DaySchedule::Period DaySchedule::PeriodNow() const
{
    const int64_t now = ((wallMs() % kDayMs) + kDayMs) % kDayMs;
    // Awake from awakeAt up to asleepAt, over midnight when asleepAt comes first.
    const bool awake = awakeMs < asleepMs ? now >= awakeMs && now < asleepMs
                                          : now >= awakeMs || now < asleepMs;
    return awake ? Period::Awake : Period::Asleep;
}

void DaySchedule::Start(std::function<void(Period)> callback)
{
    onSwitch = std::move(callback);
    current = PeriodNow();
    Arm();
}

void DaySchedule::Arm()
{
    const int64_t now = ((wallMs() % kDayMs) + kDayMs) % kDayMs;
    const int64_t next = current == Period::Awake ? asleepMs : awakeMs;
    const int64_t until = ((next - now) % kDayMs + kDayMs) % kDayMs;
    TimerQueue::Instance().Set(this, static_cast<int>(std::min<int64_t>(until, kRecheckMs)), [this] { Check(); });
}

void DaySchedule::Check()
{
    const Period now = PeriodNow();
    const bool changed = now != current;
    current = now;
    Arm();
    if (changed && onSwitch)
        onSwitch(now);
}
