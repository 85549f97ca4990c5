/*
 * Checks that an Event calls its handlers in the order they were added, and that a key removes its
 * own handler alone, even when used twice or after the event was assigned anew.
 */
#include "Event.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(Event, RemovingOneHandlerLeavesTheOthersInOrder)
{
    Event<int> event;
    std::vector<std::pair<char, int>> calls;
    event << [&](int n) { calls.emplace_back('a', n); };
    const Event<int>::Key b = event.Add([&](int n) { calls.emplace_back('b', n); });
    event << [&](int n) { calls.emplace_back('c', n); };

    event(1);
    event.Remove(b);
    event(2);
    event.Remove(b);  // twice: nothing else goes
    event(3);
    const std::vector<std::pair<char, int>> expected = {{'a', 1}, {'b', 1}, {'c', 1}, {'a', 2},
                                                        {'c', 2}, {'a', 3}, {'c', 3}};
    EXPECT_EQ(calls, expected);
}

TEST(Event, AKeyFromBeforeAReplacementRemovesNothingAfterIt)
{
    Event<> event;
    int calls = 0;
    // Adds 100, so an old handler that survived the assignment would give 101 instead of 1.
    const Event<>::Key old = event.Add([&] { calls += 100; });
    event = [&] { ++calls; };
    event.Remove(old);
    event();
    EXPECT_EQ(calls, 1) << "the replacing handler was removed by a stale key";
}
