// The activity log's cost over a long run: heap and resident memory per
// logged voice, and the time of one append on a short and on a long log.
// The log sits in a shown window of the real layout's size; each voice adds
// the four lines a voice typically logs, each one at the end and scrolled
// to as the window's AppendLog does, and the window then repaints.
// Usage: log_bench [MAX_LINES]   (default 1,000,000)

#include "Controls.h"
#include "TopWindow.h"

#include <QApplication>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kLinesPerVoice = 4;
// Voices timed at each size, once without and once with repaints.
constexpr int kTimedVoices = 500;
constexpr int kRuns = 3;
// While filling, the window repaints once per this many voices.
constexpr int kFillPaintEvery = 1000;

struct Memory {
    double heap;      // bytes handed out by malloc, mmapped blocks included
    double resident;  // bytes of the process in memory
};

Memory Measure()
{
    const struct mallinfo2 info = mallinfo2();
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return {static_cast<double>(info.uordblks + info.hblkhd),
            static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE))};
}

class VoiceLog {
public:
    VoiceLog()
    {
        window.Add(log);
        log.SetEditable(false).NoWantFocus().HSizePosZ(16, 16).VSizePosZ(72, 12);
        window.Sizeable().SetMinSize({Zx(560), Zy(332)});
        window.SetSize({Zx(560), Zy(332)});
        window.Open();
        QApplication::processEvents();
    }

    void Append(const std::string& line)
    {
        log.Insert(log.GetLength(), line);
        log.ScrollToEnd();
        ++lines;
    }

    void AddVoice()
    {
        Append("RandomNewVoiceWait=" + std::to_string(6000 + voices % 10000) + "_msec\n");
        Append("Trying next voice..\n");
        Append("Index found at fileind: " + std::to_string(voices % 7) + "\n");
        Append("Started playing file: good-morning.wav\n");
        ++voices;
    }

    long lines = 0;
    long voices = 0;

private:
    TopWindow window;
    LineEdit log;
};

template <class AfterVoice>
double TimePerLine(VoiceLog& log, AfterVoice afterVoice)
{
    const auto start = std::chrono::steady_clock::now();
    for (int v = 0; v < kTimedVoices; ++v) {
        log.AddVoice();
        afterVoice();
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    QApplication::processEvents();
    return took.count() / (kTimedVoices * kLinesPerVoice);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const long maxLines = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    VoiceLog log;

    std::vector<long> sizes;
    for (long n : {1'000L, 100'000L, 1'000'000L})
        if (n <= maxLines)
            sizes.push_back(n);

    struct Point { long lines; long voices; Memory memory; double appendUs; };
    std::vector<Point> points;
    for (long target : sizes) {
        long sinceRepaint = 0;
        while (log.lines + kLinesPerVoice <= target) {
            log.AddVoice();
            if (++sinceRepaint == kFillPaintEvery) {
                QApplication::processEvents();
                sinceRepaint = 0;
            }
        }
        QApplication::processEvents();
        const Memory memory = Measure();
        const long voicesBefore = log.voices;

        // The append alone, then the append with the repaint the event loop
        // does after each voice.
        // The least of a few runs: other work on the machine only adds time.
        double perLine = 1e300, withRepaint = 1e300;
        for (int run = 0; run < kRuns; ++run) {
            perLine = std::min(perLine, TimePerLine(log, [] {}));
            withRepaint = std::min(withRepaint, TimePerLine(log, [] { QApplication::processEvents(); }));
        }
        points.push_back({target, voicesBefore, memory, perLine});
        std::printf("%8ld lines: heap %7.1f MB, resident %7.1f MB, one append %7.2f us, "
                    "with a repaint per voice %7.2f us\n",
                    target, memory.heap / 1e6, memory.resident / 1e6, perLine, withRepaint);
        std::fflush(stdout);
    }
    if (points.size() < 2)
        return 0;
    const Point& a = points[points.size() - 2];
    const Point& b = points.back();
    const double voices = static_cast<double>(b.voices - a.voices);
    std::printf("append at %ld lines / at %ld lines: %.2f\n", b.lines, points.front().lines,
                b.appendUs / points.front().appendUs);
    std::printf("log per voice (%ld to %ld lines): heap %.0f bytes, resident %.0f bytes\n",
                a.lines, b.lines, (b.memory.heap - a.memory.heap) / voices,
                (b.memory.resident - a.memory.resident) / voices);
    return 0;
}
