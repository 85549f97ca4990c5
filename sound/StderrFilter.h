#pragma once
// C's stderr without PortAudio's own prints: its failed checks go nowhere,
// while a failed assertion, std::terminate's message and everything else
// still reach the terminal.

#include <string>
#include <string_view>

// Splits what is written into lines and drops PortAudio's. A line is held
// back only while its start could still be one of PortAudio's, so a message
// cut short by a crash is seen as far as it got.
class StderrFilter {
public:
    // The bytes to pass on, in order.
    std::string Feed(std::string_view bytes);

    // "Expression 'ret' failed in 'src/hostapi/alsa/pa_linux_alsa.c', line: 1736"
    static bool IsPortAudioLine(std::string_view line);

private:
    static bool MayBecomePortAudioLine(std::string_view start);

    std::string held;
    bool passing = false;  // the open line is someone else's: it goes out as it comes
};

// Points C's stderr at a stream that passes all but PortAudio's lines on to
// file descriptor 2. Call once, before PortAudio starts.
void FilterPortAudioPrints();
