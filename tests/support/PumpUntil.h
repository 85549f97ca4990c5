#pragma once
// Runs the real Qt event loop (and with it the timer pump) until a condition
// holds, for tests on real time: the bound only stops a hang.

#include <chrono>
#include <functional>

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound);
