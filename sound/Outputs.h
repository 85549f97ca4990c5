#pragma once
// The outputs "PlayOn->" offers: PortAudio's devices, or where a sound server
// runs its sinks by their descriptions beside the one output that follows the
// desktop's default. An output is kept by a stable name, so that a choice
// survives the list being filled again.

#include <string>
#include <vector>

struct Output {
    int device = -1;          // the number a slot plays it by
    std::string name;         // stable: the sink's name, or the device's name
    std::string description;  // what a person reads
    std::string text;         // the list's entry
};

// A sound server's sink as the server reports it.
struct ServerSink {
    std::string name;
    std::string description;
    int channels = 2;

    bool operator==(const ServerSink&) const = default;
};

// The entry of outputs whose stable name, else description, is name; null
// when none is.
const Output* FindOutput(const std::vector<Output>& outputs, const std::string& name);

// The entries to show once the outputs changed: those there are, and the
// chosen one where it went away, under kAwayDevice, so that the choice stays
// the person's until it comes back.
std::vector<Output> OutputEntries(const std::vector<Output>& present, const Output* chosen);

// The number of a chosen output that is not there: never a device's.
inline constexpr int kAwayDevice = -2;

// "--list-outputs": one output a line, its entry's text and its stable name
// apart by a tab.
std::string OutputsText(const std::vector<Output>& outputs);
