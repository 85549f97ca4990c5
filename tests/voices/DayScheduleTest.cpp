// The day/night schedule on the manual clock: which period a wall time is in,
// a switch at each boundary, also over midnight, and at most one per switch
// time and calendar day whatever the clock does (daylight saving, a clock
// set back or forward, a suspend).

#include "DaySchedule.h"
#include "ManualTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;
using Period = DaySchedule::Period;

TEST(DaySchedule, ReadsTimesOfDayAsHoursAndMinutes)
{
    struct Case {
        const char* text;
        std::optional<TimeOfDay> time;
    };
    const Case cases[] = {
        {"07:00", TimeOfDay{7, 0}}, {"7:05", TimeOfDay{7, 5}}, {"23:59", TimeOfDay{23, 59}},
        {"00:00", TimeOfDay{0, 0}}, {"24:00", std::nullopt},   {"12:60", std::nullopt},
        {"7", std::nullopt},        {"07:0", std::nullopt},    {"07:000", std::nullopt},
        {":30", std::nullopt},      {"-1:30", std::nullopt},   {"7.30", std::nullopt},
        {"", std::nullopt},         {"007:30", std::nullopt},  {"07:30 ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTimeOfDay(c.text), c.time) << '"' << c.text << '"';
}

TEST(DaySchedule, APeriodRunsFromItsTimeUpToTheOther)
{
    struct Case {
        TimeOfDay awake;
        TimeOfDay asleep;
        int64_t wall;
        Period period;
    };
    const Case cases[] = {
        {{7, 0}, {22, 30}, 7 * kHour, Period::Awake},
        {{7, 0}, {22, 30}, 7 * kHour - 1, Period::Asleep},
        {{7, 0}, {22, 30}, 22 * kHour + 30 * kMinute - 1, Period::Awake},
        {{7, 0}, {22, 30}, 22 * kHour + 30 * kMinute, Period::Asleep},
        {{7, 0}, {22, 30}, 0, Period::Asleep},
        // Awake over midnight: a night shift.
        {{22, 0}, {6, 0}, 23 * kHour, Period::Awake},
        {{22, 0}, {6, 0}, 3 * kHour, Period::Awake},
        {{22, 0}, {6, 0}, 6 * kHour, Period::Asleep},
        {{22, 0}, {6, 0}, 12 * kHour, Period::Asleep},
    };
    for (const Case& c : cases) {
        const DaySchedule schedule(c.awake, c.asleep, [&] { return c.wall; });
        EXPECT_EQ(schedule.PeriodNow(), c.period) << c.wall;
    }
}

// A schedule whose wall clock is the manual clock plus a start time.
struct Fixture {
    ManualTime time;
    const int64_t t0 = time.Now();
    int64_t wallOffset = 0;
    std::vector<std::pair<int64_t, Period>> switches;  // time since the start, new period
    DaySchedule schedule;

    Fixture(TimeOfDay awake, TimeOfDay asleep, int64_t startWall)
        : wallOffset(startWall), schedule(awake, asleep, [this] { return wallOffset + Elapsed(); })
    {
        schedule.Start([this](Period p) { switches.emplace_back(Elapsed(), p); });
    }
    int64_t Elapsed() const { return time.Now() - t0; }
};

TEST(DaySchedule, SwitchesAtEachBoundaryToTheMillisecondDayAfterDay)
{
    Fixture f({7, 0}, {22, 30}, 22 * kHour);  // 22:00
    f.time.Advance(30 * kMinute - 1);
    EXPECT_TRUE(f.switches.empty()) << "a millisecond early";
    f.time.Advance(1);
    ASSERT_EQ(f.switches.size(), 1u);
    EXPECT_EQ(f.switches[0], std::make_pair(30 * kMinute, Period::Asleep));

    f.time.Advance(2 * 24 * kHour);
    const int64_t morning = 9 * kHour;  // 07:00 is 9 h after 22:00
    ASSERT_EQ(f.switches.size(), 5u);
    EXPECT_EQ(f.switches[1], std::make_pair(morning, Period::Awake));
    EXPECT_EQ(f.switches[2], std::make_pair(morning + 15 * kHour + 30 * kMinute, Period::Asleep));
    EXPECT_EQ(f.switches[3], std::make_pair(morning + 24 * kHour, Period::Awake));
}

TEST(DaySchedule, AMachineThatSleptThroughTheTimeSwitchesWithinAMinuteOfWaking)
{
    Fixture f({7, 0}, {22, 30}, 22 * kHour);
    f.time.Advance(10 * kMinute);
    // Suspended for an hour: the wall clock moves on, the queue's clock does not.
    f.wallOffset += kHour;
    f.time.Advance(DaySchedule::kRecheckMs);
    ASSERT_EQ(f.switches.size(), 1u);
    EXPECT_EQ(f.switches[0].second, Period::Asleep);
    EXPECT_LE(f.switches[0].first, 10 * kMinute + DaySchedule::kRecheckMs);
}

#ifndef _WIN32
// Sets the process's time zone for the life of a test.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (previous)
            setenv("TZ", previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous;
};
#endif

// Slovenia's clocks: CET, CEST from the last Sunday of March to the last
// Sunday of October. Each step either lets the machine's clock run (the timer
// queue and the wall clock together) or moves the wall clock alone, as a
// clock set by hand, NTP or a suspend does.
TEST(DaySchedule, EachTimeSwitchesOncePerCalendarDayWhateverTheClockDoes)
{
#ifdef _WIN32
    GTEST_SKIP() << "the C runtime knows no zone names";
#else
    const TimeZone zone("Europe/Ljubljana");
    constexpr int64_t kOct25 = 1792886400000;  // 2026-10-25 00:00 UTC, 02:00 CEST
    constexpr int64_t kMar29 = 1774742400000;  // 2026-03-29 00:00 UTC, 01:00 CET
    constexpr int64_t kJun10 = 1781121000000;  // 2026-06-10 19:50 UTC, 21:50 CEST
    struct Step {
        int64_t run;   // the clocks run this long
        int64_t jump;  // then the wall clock alone moves this far
    };
    struct Switch {
        Period period;
        int64_t from, to;  // time the machine ran before it, at least and at most
    };
    struct Case {
        const char* name;
        TimeOfDay awake, asleep;
        int64_t startUtc;
        std::vector<Step> steps;
        std::vector<Switch> switches;
    };
    const Case cases[] = {
        // 02:30 CEST, then 03:00 CEST becomes 02:00 CET: the hour comes again,
        // and neither the change nor 02:30 CET switches.
        {"clocks go back", {2, 30}, {22, 0}, kOct25, {{4 * kHour, 0}}, {{Period::Awake, 30 * kMinute, 30 * kMinute}}},
        {"clocks go back, asleep at 02:30", {9, 0}, {2, 30}, kOct25, {{4 * kHour, 0}},
         {{Period::Asleep, 30 * kMinute, 30 * kMinute}}},
        // 02:30 never comes: 02:00 CET becomes 03:00 CEST, and that switches.
        {"clocks go forward", {2, 30}, {22, 0}, kMar29, {{3 * kHour, 0}},
         {{Period::Awake, kHour, kHour + DaySchedule::kRecheckMs}}},
        // 22:02, set back to 21:57: 22:00 does not come again.
        {"set back 5 minutes", {7, 0}, {22, 0}, kJun10, {{12 * kMinute, -5 * kMinute}, {kHour, 0}},
         {{Period::Asleep, 10 * kMinute, 10 * kMinute}}},
        // 21:52, set to 22:07: the switch follows within the minute, once.
        {"set forward 15 minutes", {7, 0}, {22, 0}, kJun10, {{2 * kMinute, 15 * kMinute}, {kHour, 0}},
         {{Period::Asleep, 2 * kMinute, 2 * kMinute + DaySchedule::kRecheckMs}}},
        // 21:55, asleep until 23:55: the timer queue's clock stood still.
        {"suspended across 22:00", {7, 0}, {22, 0}, kJun10, {{5 * kMinute, 2 * kHour}, {kHour, 0}},
         {{Period::Asleep, 5 * kMinute, 5 * kMinute + DaySchedule::kRecheckMs}}},
        // 21:55, asleep until 07:30 the next day: one switch, to the period of
        // the time reached last, not one per time passed.
        {"suspended across both times", {7, 0}, {22, 0}, kJun10, {{5 * kMinute, 9 * kHour + 35 * kMinute}, {kHour, 0}},
         {}},
        {"suspended from day into the night", {7, 0}, {22, 0}, kJun10 - 14 * kHour, {{kMinute, 17 * kHour}, {kHour, 0}},
         {{Period::Asleep, kMinute, kMinute + DaySchedule::kRecheckMs}}},
    };
    for (const Case& c : cases) {
        ManualTime time;
        const int64_t t0 = time.Now();
        int64_t jumped = 0;
        std::vector<std::pair<int64_t, Period>> seen;
        DaySchedule schedule(c.awake, c.asleep, [&] { return LocalWallMs(c.startUtc + time.Now() - t0 + jumped); });
        schedule.Start([&](Period p) { seen.emplace_back(time.Now() - t0, p); });
        for (const Step& step : c.steps) {
            time.Advance(step.run);
            jumped += step.jump;
        }
        ASSERT_EQ(seen.size(), c.switches.size()) << c.name;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].second, c.switches[i].period) << c.name;
            EXPECT_GE(seen[i].first, c.switches[i].from) << c.name;
            EXPECT_LE(seen[i].first, c.switches[i].to) << c.name;
        }
    }
#endif
}

TEST(DaySchedule, NothingFiresOnceTheScheduleIsGone)
{
    ManualTime time;
    int switches = 0;
    auto schedule = std::make_unique<DaySchedule>(TimeOfDay{7, 0}, TimeOfDay{22, 30},
                                                  [&, t0 = time.Now()] { return 22 * kHour + time.Now() - t0; });
    schedule->Start([&](Period) { ++switches; });
    EXPECT_EQ(TimerQueue::Instance().Pending(schedule.get()), 1);
    schedule.reset();
    EXPECT_EQ(TimerQueue::Instance().Pending(), 0);
    time.Advance(24 * kHour);
    EXPECT_EQ(switches, 0);
}

}  // namespace
