/*
 * Finds an output in a list, keeps a vanished choice in it, and prints it as text.
 */
#include "Outputs.h"

#include <algorithm>

const Output* FindOutput(const std::vector<Output>& outputs, const std::string& name)
{
    // Names are tried over the whole list before descriptions, so an earlier entry's description
    // cannot win over a later entry's name. The result points into outputs and lasts only as long
    // as its elements do.
    for (const auto field : {&Output::name, &Output::description}) {
        const auto found =
            std::find_if(outputs.begin(), outputs.end(), [&](const Output& o) { return o.*field == name; });
        if (found != outputs.end())
            return &*found;
    }
    return nullptr;
}

std::vector<Output> OutputEntries(const std::vector<Output>& present, const Output* chosen)
{
    std::vector<Output> entries = present;
    const bool there = chosen && std::any_of(present.begin(), present.end(),
                                              [&](const Output& o) { return o.name == chosen->name; });
    if (chosen && !there) {
        entries.push_back(*chosen);
        entries.back().device = kAwayDevice;
    }
    return entries;
}

std::string OutputsText(const std::vector<Output>& outputs)
{
    std::string text;
    for (const Output& output : outputs)
        text += output.text + "\t" + output.name + "\n";
    return text;
}
