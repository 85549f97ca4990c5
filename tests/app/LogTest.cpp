#include "QtCtrl.h"
#include "WindowHarness.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <string>

namespace {

using LogTest = WindowFixture;

// Rows of text the log's view has room for, less the editor's margins of 4 pixels.
int RowsInSight(LineEdit& log)
{
    const QWidget* view = static_cast<QAbstractScrollArea*>(Widget(log))->viewport();
    return (view->height() - 2 * 4) / Widget(log)->fontMetrics().lineSpacing();
}

int LineCount(LineEdit& log)
{
    const std::string text = log.GetText();
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

TEST_F(LogTest, FirstMessageIsTheFirstLine)
{
    qndTallomirAPort& w = Window();
    w.AppendLog("RandomNewVoiceWait=6000_msec\n");
    EXPECT_EQ(w.text.GetText(), "RandomNewVoiceWait=6000_msec\n");
    w.AppendLog("Trying next voice..\n");
    EXPECT_EQ(w.text.GetText(), "RandomNewVoiceWait=6000_msec\nTrying next voice..\n");
}

TEST_F(LogTest, FileNamesShowReadably)
{
    qndTallomirAPort& w = Window();
    w.AppendLog("Started playing file: pesem čarovnice.wav\n");
    w.AppendLog("Started playing file: caf\xE9 [1].wav\n");
    EXPECT_EQ(w.text.GetText(), "Started playing file: pesem čarovnice.wav\n"
                                "Started playing file: caf\\xE9 [1].wav\n");
}

TEST_F(LogTest, EveryAppendScrollsToTheEndEvenAfterTheUserScrolledUp)
{
    qndTallomirAPort& w = Window();
    Widget(w)->show();
    for (int i = 0; i < 100; ++i)
        w.AppendLog("Index found at fileind: " + std::to_string(i) + "\n");
    ASSERT_GT(w.text.GetScrollMax(), 0);
    EXPECT_EQ(w.text.GetScrollPos(), w.text.GetScrollMax());

    w.text.SetScrollPos(0);
    w.AppendLog("Trying next voice..\n");
    EXPECT_EQ(w.text.GetScrollPos(), w.text.GetScrollMax());
}

TEST_F(LogTest, StaysAtTheEndWhenTheFirstLongLineBringsTheSideScrollBar)
{
    qndTallomirAPort& w = Window();
    // Laid out as on screen but not painted (Qt's painting threads are
    // beyond ThreadSanitizer's sight).
    Widget(w)->setUpdatesEnabled(false);
    Widget(w)->show();
    for (int i = 0; i < 50; ++i)
        w.AppendLog("Trying next voice..\n");
    QApplication::processEvents();
    w.AppendLog("Started playing file: " + std::string(400, 'x') + ".wav\n");
    // Qt lays the log out again after the append has returned: the side bar
    // that comes in takes a line's height from the view.
    QApplication::processEvents();
    EXPECT_EQ(w.text.GetScrollPos(), w.text.GetScrollMax()) << "the newest line is out of sight";
    EXPECT_GE(w.text.GetScrollPos() + RowsInSight(w.text), LineCount(w.text))
        << "the scroll bar's end falls short of the last line";
}

TEST_F(LogTest, IsSkippedByTheTabKey)
{
    qndTallomirAPort& w = Window();
    EXPECT_FALSE(Widget(w.text)->focusPolicy() & Qt::TabFocus);
    for (const QWidget* part : Widget(w.text)->findChildren<QWidget*>())
        EXPECT_FALSE(part->focusPolicy() & Qt::TabFocus) << part->metaObject()->className();
}

} // namespace
