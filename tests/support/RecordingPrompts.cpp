/*
 * Each prompt is stored before whileOpen runs, so the hook already finds its own box in Boxes().
 */
#include "RecordingPrompts.h"

RecordingPrompts::RecordingPrompts()
{
    previous = SetPromptHandler([this](PromptKind kind, const std::string& text) {
        boxes.push_back({kind, text});
        if (whileOpen)
            whileOpen(boxes.back());
    });
}

RecordingPrompts::~RecordingPrompts() { SetPromptHandler(previous); }
