#pragma once
// Puts the timer queue on a manual clock for the life of a test and moves
// time forward, firing every callback that falls due on the way at its own
// moment (callbacks armed on the way fire too when their time comes).

#include "TimerQueue.h"

#include <cstdint>

class ManualTime {
public:
    ManualTime();
    ~ManualTime();
    ManualTime(const ManualTime&) = delete;
    ManualTime& operator=(const ManualTime&) = delete;

    int64_t Now() const { return clock.NowMs(); }
    // Returns the number of callbacks run.
    int Advance(int64_t ms);
    int RunDue() { return TimerQueue::Instance().RunDue(); }

private:
    ManualClock clock;
};
