/*
 * Entries lie unsorted in one vector: Set appends, and TakeDue scans for the earliest one due and
 * removes it before its callback runs. The mutex guards the entries, the wake handler and the
 * clock's replacement, and is released before callbacks or the wake handler are called, as it is
 * not recursive and they may come back into the queue.
 */
#include "TimerQueue.h"

#include <algorithm>
#include <chrono>

int64_t SteadyClock::NowMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TimerQueue& TimerQueue::Instance()
{
    static TimerQueue queue;
    return queue;
}

void TimerQueue::Set(const void* owner, int delayMs, std::function<void()> callback)
{
    std::function<void()> wakeUp;
    {
        std::lock_guard guard(lock);
        const int64_t deadline = clock->NowMs() + std::max(delayMs, 0);
        entries.push_back({deadline, nextSeq++, owner, std::move(callback)});
        // Copied under the lock, so SetWakeHandler may replace the handler while this copy is
        // called.
        wakeUp = wake;
    }
    if (wakeUp)
        wakeUp();
}

void TimerQueue::KillAll(const void* owner)
{
    // Declared before the guard, so it is destroyed after the guard has unlocked.
    std::vector<Entry> dropped;  // destroyed outside the lock: a callback's captures may own anything
    std::lock_guard guard(lock);
    auto kept = std::stable_partition(entries.begin(), entries.end(),
                                      [owner](const Entry& e) { return e.owner != owner; });
    dropped.assign(std::make_move_iterator(kept), std::make_move_iterator(entries.end()));
    entries.erase(kept, entries.end());
}

std::function<void()> TimerQueue::TakeDue()
{
    std::lock_guard guard(lock);
    const int64_t now = clock->NowMs();
    auto due = entries.end();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->deadline > now)
            continue;
        // With deadlines 50, 40 and 40 at time 60, the 40 armed first wins by its lower seq.
        if (due == entries.end() || it->deadline < due->deadline ||
            (it->deadline == due->deadline && it->seq < due->seq))
            due = it;
    }
    if (due == entries.end())
        return {};
    // Moved out before the erase, which destroys the entry.
    std::function<void()> callback = std::move(due->callback);
    entries.erase(due);
    return callback;
}

int TimerQueue::RunDue()
{
    int ran = 0;
    // The queue is searched afresh each time, so an entry a callback arms with delay 0 runs in
    // this same call.
    while (std::function<void()> callback = TakeDue()) {
        callback();
        ++ran;
    }
    return ran;
}

void TimerQueue::RunOneDue(const std::function<void()>& rearm)
{
    // Taken before rearm, so the next deadline no longer counts this entry.
    const std::function<void()> callback = TakeDue();
    rearm();
    if (callback)
        callback();
}

std::optional<int64_t> TimerQueue::NextDeadline() const
{
    std::lock_guard guard(lock);
    if (entries.empty())
        return std::nullopt;
    return std::min_element(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.deadline < b.deadline; })
        ->deadline;
}

std::optional<int64_t> TimerQueue::WaitForNext() const
{
    const auto next = NextDeadline();
    if (!next)
        return std::nullopt;
    // An overdue entry gives a negative difference, raised to 0: deadline 100 at time 130 waits 0.
    return std::max<int64_t>(0, *next - GetClock().NowMs());
}

int TimerQueue::Pending() const
{
    std::lock_guard guard(lock);
    return static_cast<int>(entries.size());
}

int TimerQueue::Pending(const void* owner) const
{
    std::lock_guard guard(lock);
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [owner](const Entry& e) { return e.owner == owner; }));
}

void TimerQueue::SetClock(Clock* replacement)
{
    std::lock_guard guard(lock);
    // Deadlines already queued are kept as they are and compared with the new clock's time.
    clock = replacement ? replacement : &steadyClock;
}

void TimerQueue::SetWakeHandler(std::function<void()> handler)
{
    std::lock_guard guard(lock);
    wake = std::move(handler);
}
