#pragma once
// A control's event: a list of handlers called in the order they were added.
// "<<" appends a handler (the usual way to bind), "=" replaces them all, and
// a handler added with Add can be removed alone by its key.

#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class Event {
public:
    using Key = unsigned;

    Event& operator<<(std::function<void(Args...)> handler)
    {
        Add(std::move(handler));
        return *this;
    }

    Event& operator=(std::function<void(Args...)> handler)
    {
        handlers.clear();
        return *this << std::move(handler);
    }

    // The key stays unique for the event's life, so removing a handler twice,
    // or after "=", touches no other.
    Key Add(std::function<void(Args...)> handler)
    {
        const Key key = ++lastKey;
        if (handler)
            handlers.push_back({key, std::move(handler)});
        return key;
    }

    void Remove(Key key) { std::erase_if(handlers, [key](const Entry& entry) { return entry.key == key; }); }

    void operator()(Args... args) const
    {
        // A handler may rebind the event while it runs, so call a copy.
        const auto current = handlers;
        for (const Entry& entry : current)
            entry.handler(args...);
    }

private:
    struct Entry {
        Key key;
        std::function<void(Args...)> handler;
    };
    std::vector<Entry> handlers;
    Key lastKey = 0;
};
