#include "ManualTime.h"

#include <algorithm>

ManualTime::ManualTime()
{
    // Start far from zero so that nothing can mistake a deadline for "unset".
    clock.Set(1'000'000);
    TimerQueue::Instance().SetClock(&clock);
}

ManualTime::~ManualTime() { TimerQueue::Instance().SetClock(nullptr); }

int ManualTime::Advance(int64_t ms)
{
    TimerQueue& queue = TimerQueue::Instance();
    const int64_t target = clock.NowMs() + ms;
    int ran = queue.RunDue();
    for (;;) {
        const auto next = queue.NextDeadline();
        if (!next || *next > target)
            break;
        clock.Set(std::max(*next, clock.NowMs()));
        ran += queue.RunDue();
    }
    clock.Set(target);
    return ran;
}
