// The timer queue on the real pump in a real Qt event loop (offscreen).

#include "App.h"
#include "Prompt.h"
#include "TopWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// While a callback holds a real message box open, a wait armed before it and
// an end notification posted from another thread still run, inside the box's
// own loop; the last of them closes the box.
TEST(TimerPump, TimersFallDueWhileACallbackHoldsAMessageBox)
{
    InstallTimerPump();
    TopWindow owner;
    std::vector<std::string> events;
    QEventLoop test;
    std::thread audio;

    // Both armed well before either falls due, as a chain's wait is.
    owner.SetTimeCallback(10, [&] {
        events.push_back("box opens");
        Exclamation(PlainText("Can't open sound file:\nbroken.wav"));
        events.push_back("box closed");
        test.quit();
    });
    owner.SetTimeCallback(40, [&] {
        events.push_back(QApplication::activeModalWidget() ? "wait ran under the box" : "wait ran");
        audio = std::thread([&] {
            owner.PostCallback([&] {
                events.push_back(QApplication::activeModalWidget() ? "post ran under the box" : "post ran");
                if (QWidget* box = QApplication::activeModalWidget())
                    for (QPushButton* button : box->findChildren<QPushButton*>())
                        button->click();
            });
        });
    });

    // Only a guard against hanging on a broken pump: close whatever stands.
    QTimer::singleShot(20000, [&] {
        events.push_back("gave up");
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
        test.quit();
    });
    test.exec();
    if (audio.joinable())
        audio.join();

    EXPECT_EQ(events, std::vector<std::string>({"box opens", "wait ran under the box",
                                                "post ran under the box", "box closed"}));
}

}  // namespace
