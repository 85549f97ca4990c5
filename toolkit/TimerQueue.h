#pragma once
// One-shot callbacks keyed to an owner (a control) and run on the GUI thread:
// the time callbacks and posted callbacks of the program. The queue reads time
// from a clock that tests replace with a manual one.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t NowMs() const = 0;
};

class SteadyClock final : public Clock {
public:
    int64_t NowMs() const override;
};

// Time that moves only when a test moves it.
class ManualClock final : public Clock {
public:
    int64_t NowMs() const override { return now.load(); }
    void Set(int64_t ms) { now.store(ms); }
    void Advance(int64_t ms) { now.fetch_add(ms); }

private:
    std::atomic<int64_t> now{0};
};

class TimerQueue {
public:
    // The process's one queue, as the toolkit has one event loop.
    static TimerQueue& Instance();

    // Thread-safe. Arming never cancels another entry of the same owner.
    void Set(const void* owner, int delayMs, std::function<void()> callback);
    // Drops every entry of the owner; a callback of it that is running goes on.
    void KillAll(const void* owner);

    // GUI thread. Removes the earliest due entry (deadline, then arming
    // order) and returns its callback, or an empty one when nothing is due.
    std::function<void()> TakeDue();
    // GUI thread. Runs each due entry in that order. The lock is released
    // while a callback runs, so callbacks may arm, post, open a modal box
    // (whose loop runs the queue again) or be posted to from another thread
    // that the callback waits for. Returns the number run.
    int RunDue();
    // GUI thread, for an event loop's pump: takes the earliest due entry,
    // lets `rearm` arm the pump for the next deadline, and only then runs
    // it, so a callback that opens a modal box leaves the box's own loop to
    // run everything that falls due while it stands.
    void RunOneDue(const std::function<void()>& rearm);

    std::optional<int64_t> NextDeadline() const;
    // Milliseconds from now to the earliest deadline, 0 when one is due; none when empty.
    std::optional<int64_t> WaitForNext() const;
    int Pending() const;
    int Pending(const void* owner) const;

    Clock& GetClock() const { return *clock; }
    // Tests install a manual clock; nullptr restores the steady one.
    void SetClock(Clock* replacement);

    // Called, outside the lock, whenever an entry is added, so the GUI
    // thread's loop can wake up and re-arm its single timer.
    void SetWakeHandler(std::function<void()> handler);

private:
    struct Entry {
        int64_t deadline;
        uint64_t seq;
        const void* owner;
        std::function<void()> callback;
    };

    mutable std::mutex lock;
    std::vector<Entry> entries;
    uint64_t nextSeq = 0;
    SteadyClock steadyClock;
    Clock* clock = &steadyClock;
    std::function<void()> wake;
};

// Callbacks that stand or fall together, such as the waits of one run: the
// group is their owner in the queue, so they are dropped at once, and with it.
class TimerGroup {
public:
    TimerGroup() = default;
    ~TimerGroup() { KillAll(); }
    TimerGroup(const TimerGroup&) = delete;
    TimerGroup& operator=(const TimerGroup&) = delete;

    void Set(int delayMs, std::function<void()> callback) { TimerQueue::Instance().Set(this, delayMs, std::move(callback)); }
    void KillAll() { TimerQueue::Instance().KillAll(this); }
    int Pending() const { return TimerQueue::Instance().Pending(this); }
};
