// The day/night schedule on the manual clock: which period a wall time is in,
// and a switch at each boundary, also over midnight and after a suspend.

#include "DaySchedule.h"
#include "ManualTime.h"

#include <gtest/gtest.h>

#include <memory>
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
