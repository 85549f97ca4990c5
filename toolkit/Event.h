#pragma once
// A control's event: a list of handlers called in the order they were added.
// "<<" appends a handler (the usual way to bind), "=" replaces them all.

#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class Event {
public:
    Event& operator<<(std::function<void(Args...)> handler)
    {
        if (handler)
            handlers.push_back(std::move(handler));
        return *this;
    }

    Event& operator=(std::function<void(Args...)> handler)
    {
        handlers.clear();
        return *this << std::move(handler);
    }

    void operator()(Args... args) const
    {
        // A handler may rebind the event while it runs, so call a copy.
        const auto current = handlers;
        for (const auto& handler : current)
            handler(args...);
    }

private:
    std::vector<std::function<void(Args...)>> handlers;
};
