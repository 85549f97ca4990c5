#include "App.h"
#include "CommandLine.h"
#include "TimerQueue.h"

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// Runs the timer queue from the Qt event loop with one timer armed for the
// earliest deadline, so an idle program never wakes up on its own.
class TimerPump final : public QObject {
public:
    explicit TimerPump(QObject* parent) : QObject(parent)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [this] { Rearm(); });
        QPointer<TimerPump> self(this);
        // May be called on any thread: it only posts an event to this one.
        TimerQueue::Instance().SetWakeHandler([self] {
            QMetaObject::invokeMethod(self.data(), [self] { if (self) self->Rearm(); },
                                      Qt::QueuedConnection);
        });
    }

    ~TimerPump() override { TimerQueue::Instance().SetWakeHandler(nullptr); }

private:
    void Rearm()
    {
        TimerQueue& queue = TimerQueue::Instance();
        queue.RunDue();
        const auto next = queue.NextDeadline();
        if (!next) {
            timer.stop();
            return;
        }
        const int64_t wait = std::max<int64_t>(0, *next - queue.GetClock().NowMs());
        timer.start(static_cast<int>(std::min<int64_t>(wait, INT32_MAX)));
    }

    QTimer timer;
};

} // namespace

void InstallTimerPump()
{
    static QPointer<TimerPump> pump;
    if (!pump)
        pump = new TimerPump(QCoreApplication::instance());
}

int RunGuiApp(int argc, char** argv, void (*appMain)())
{
    QApplication app(argc, argv);
    // Message boxes are titled with the program file's name without extension.
    QApplication::setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    InstallTimerPump();
    appMain();
    return GetExitCode();
}
