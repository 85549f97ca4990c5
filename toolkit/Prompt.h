#pragma once
// Modal message boxes titled with the program's name, one "OK" button each.
// A text that begins with the byte 1 is plain text: the rest is shown
// literally and each line feed starts a new line.

#include <functional>
#include <string>
#include <string_view>

inline constexpr char kPlainTextMarker = '\1';

enum class PromptKind { Exclamation, Information };

// Receives every box instead of showing it (tests); the text is as handed over,
// marker included.
using PromptHandler = std::function<void(PromptKind, const std::string& text)>;

void Exclamation(const std::string& text);
void PromptOK(const std::string& text);

// Returns the previous handler; an empty handler shows real boxes.
PromptHandler SetPromptHandler(PromptHandler handler);

// Whether a box stands: its own event loop runs below whoever asks, so what
// comes from outside meanwhile must not start anything that opens another.
bool BoxStands();
// Called with true when a box opens where none stood, and with false when the
// last standing box has closed, from inside the call that shows it: the
// handler only arranges for what to do next. Returns the previous handler.
using BoxWatch = std::function<void(bool standing)>;
BoxWatch SetBoxWatch(BoxWatch watch);

// The marker followed by text: the form every program message is handed over in.
std::string PlainText(std::string_view text);

// A box's text as one log line, for a program nobody watches: its line feeds
// become spaces.
std::string OneLine(std::string text);
