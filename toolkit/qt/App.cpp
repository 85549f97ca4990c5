#include "App.h"
#include "CommandLine.h"
#include "TimerQueue.h"

#include <QApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <functional>

namespace {

// Runs the timer queue from the Qt event loop with one timer armed for the
// earliest deadline, so an idle program never wakes up on its own. Each
// timeout runs one due callback, and the timer is armed for the next one
// before that callback runs: a callback that opens a modal box leaves the
// box's own loop to run everything that falls due while it stands.
class TimerPump final : public QObject {
public:
    explicit TimerPump(QObject* parent) : QObject(parent)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, [this] { RunOne(); });
        QPointer<TimerPump> self(this);
        // May be called on any thread: it only posts an event to this one.
        TimerQueue::Instance().SetWakeHandler([self] {
            QMetaObject::invokeMethod(self.data(), [self] { if (self) self->Rearm(); },
                                      Qt::QueuedConnection);
        });
        Rearm();
    }

    ~TimerPump() override { TimerQueue::Instance().SetWakeHandler(nullptr); }

private:
    void RunOne()
    {
        TimerQueue::Instance().RunOneDue([this] { Rearm(); });
    }

    void Rearm()
    {
        const auto wait = TimerQueue::Instance().WaitForNext();
        if (!wait) {
            timer.stop();
            return;
        }
        timer.start(static_cast<int>(std::min<int64_t>(*wait, INT32_MAX)));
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

namespace {

// Straight to file descriptor 2: Qt's own warnings are worth reading whatever
// the sound system does to C's stderr stream.
void WriteQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray line = (qFormatLogMessage(type, context, message) + u'\n').toLocal8Bit();
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
}

} // namespace

int RunGuiApp(int argc, char** argv, void (*appMain)())
{
    qInstallMessageHandler(WriteQtMessage);
    QApplication app(argc, argv);
    // QApplication has taken its own options out of argv by now.
    KeepCommandLine(argc, argv);
    // Message boxes are titled with the program file's name without extension.
    QApplication::setApplicationName(QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    InstallTimerPump();
    appMain();
    return GetExitCode();
}
