#pragma once
// File descriptor 2 goes to a file while this lives, so a test can show that
// nothing (PortAudio's, ALSA's or Qt's noise included) reached stderr.

#include <string>

class StderrCapture {
public:
    explicit StderrCapture(std::string file);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture and returns what was written.
    std::string Text();

private:
    void Restore();

    std::string path;
    int saved = -1;
};
