#pragma once
// Tells when the system's outputs change: one added or removed, or the
// default output changed. A part for each platform, chosen by the build.
#include <functional>
#include <memory>
class OutputWatch {
public:
    // onChange may run on any thread; the owner posts it to the GUI thread.
    explicit OutputWatch(std::function<void()> onChange);
    ~OutputWatch();
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;
private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
