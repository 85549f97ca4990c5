#pragma once
// Records the message boxes the code under test opens, instead of showing
// them; restores the previous handler when it goes out of scope.

#include "Prompt.h"

#include <functional>
#include <string>
#include <vector>

class RecordingPrompts {
public:
    struct Box {
        PromptKind kind;
        std::string text;  // as handed over, plain-text marker included
    };

    RecordingPrompts();
    ~RecordingPrompts();
    RecordingPrompts(const RecordingPrompts&) = delete;
    RecordingPrompts& operator=(const RecordingPrompts&) = delete;

    const std::vector<Box>& Boxes() const { return boxes; }
    void Clear() { boxes.clear(); }
    // Runs inside each box, as the box's own event loop would run things.
    std::function<void(const Box&)> whileOpen;

private:
    std::vector<Box> boxes;
    PromptHandler previous;
};
