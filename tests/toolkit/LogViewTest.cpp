#include "Controls.h"
#include "QtCtrl.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// The log in a small shown view, driven by mouse, wheel and keys as a user does.
class LogViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        Widget(log)->resize(320, 120);
        // Laid out as on screen but not painted: Qt paints on threads of its
        // own, which ThreadSanitizer cannot follow into uninstrumented Qt.
        Widget(log)->setUpdatesEnabled(false);
        Widget(log)->show();
        QApplication::processEvents();
    }

    QWidget* Viewport() { return static_cast<QAbstractScrollArea*>(Widget(log))->viewport(); }

    // The last line is in sight, and the view reaches no further than it.
    void ExpectAtTheEnd()
    {
        const int rows = (Viewport()->height() - 2 * 4) / Widget(log)->fontMetrics().lineSpacing();
        const std::string text = log.GetText();
        const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        EXPECT_EQ(log.GetScrollPos(), log.GetScrollMax());
        EXPECT_EQ(log.GetScrollPos() + rows, lines);
    }

    void AddLines(int count)
    {
        for (int i = 0; i < count; ++i)
            log.Insert(log.GetLength(), "Index found at fileind: " + std::to_string(i) + "\n");
        log.ScrollToEnd();
        QApplication::processEvents();
    }

    // The middle of the row-th line in sight; x from the left edge of the view.
    QPoint Row(int row, int x)
    {
        const int height = Widget(log)->fontMetrics().lineSpacing();
        return {x, 4 + row * height + height / 2};
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), Viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &event);
    }

    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, key < 0x80 ? QString(QChar(key)) : QString());
        QApplication::sendEvent(Widget(log), &press);
    }

    void WheelUp()
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, Viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &event);
    }

    std::string Copied()
    {
        QGuiApplication::clipboard()->clear();
        Key(Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text().toStdString();
    }

    LineEdit log;
};

TEST_F(LogViewTest, MouseSelectsLinesAndCtrlCCopiesTheirText)
{
    log.Insert(0, "RandomNewVoiceWait=12345_msec\n");
    log.Insert(log.GetLength(), "Trying next voice..\n");
    log.Insert(log.GetLength(), "Started playing file: good-morning.wav\n");
    QApplication::processEvents();

    // From the left edge of the first line to past the end of the second.
    Drag(Row(0, 1), Row(1, 310));
    EXPECT_EQ(Copied(), "RandomNewVoiceWait=12345_msec\nTrying next voice..");
    // Dragged upwards, from below the last line to the start of the third.
    Drag(Row(5, 100), Row(2, 1));
    EXPECT_EQ(Copied(), "Started playing file: good-morning.wav\n");
    // A double click takes the word under the mouse: letters, digits and
    // the underscore, as on Windows.
    Mouse(QEvent::MouseButtonDblClick, Row(1, 8), Qt::LeftButton);
    EXPECT_EQ(Copied(), "Trying");
    const QFontMetrics metrics = Widget(log)->fontMetrics();
    Mouse(QEvent::MouseButtonDblClick, Row(0, 4 + metrics.horizontalAdvance(QStringLiteral("RandomNewVoiceWait=123"))),
          Qt::LeftButton);
    EXPECT_EQ(Copied(), "12345_msec");
    Mouse(QEvent::MouseButtonDblClick,
          Row(2, 4 + metrics.horizontalAdvance(QStringLiteral("Started playing file: good-mor"))), Qt::LeftButton);
    EXPECT_EQ(Copied(), "morning");
    // Ctrl+A takes everything, as the log reads.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Copied(), log.GetText());
}

TEST_F(LogViewTest, CopiesPartOfALineAtTheCharactersUnderTheMouse)
{
    log.Insert(0, "Started playing file: pesem čarovnice.wav\n");
    QApplication::processEvents();
    const QFontMetrics metrics = Widget(log)->fontMetrics();
    const int start = 4 + metrics.horizontalAdvance(QStringLiteral("Started playing file: "));
    const int end = 4 + metrics.horizontalAdvance(QStringLiteral("Started playing file: pesem čarovnice"));
    Drag(Row(0, start), Row(0, end));
    EXPECT_EQ(Copied(), "pesem čarovnice");
}

TEST_F(LogViewTest, PaintsTheNameAsQtDrawsItAndMarksTheSelection)
{
    if (kThreadSanitizer)
        GTEST_SKIP() << "Qt paints on threads of its own, out of ThreadSanitizer's sight";
    const QString line = QStringLiteral("Started playing file: pesem čarovnice.wav");
    log.Insert(0, line.toStdString() + "\n");
    Widget(log)->setUpdatesEnabled(true);
    QWidget* view = Viewport();
    const QImage shot = view->grab().toImage();

    QImage expected(shot.size(), shot.format());
    expected.fill(view->palette().color(QPalette::Base));
    QPainter painter(&expected);
    painter.setFont(view->font());
    painter.setPen(view->palette().color(QPalette::Text));
    painter.drawText(4, 4 + view->fontMetrics().ascent(), line);
    painter.end();
    EXPECT_EQ(shot, expected);

    const QFontMetrics metrics = view->fontMetrics();
    const int start = 4 + metrics.horizontalAdvance(QStringLiteral("Started playing file: "));
    const int end = 4 + metrics.horizontalAdvance(QStringLiteral("Started playing file: pesem"));
    Drag(Row(0, start), Row(0, end));
    const QImage selected = view->grab().toImage();
    const QRgb highlight = view->palette().color(QPalette::Highlight).rgb();
    const int y = 4 + 1;  // the line's top, above its letters
    EXPECT_EQ(selected.pixel((start + end) / 2, y), highlight) << "inside the selection";
    EXPECT_NE(selected.pixel(start - 3, y), highlight) << "before it";
    EXPECT_NE(selected.pixel(end + 3, y), highlight) << "after it";
}

TEST_F(LogViewTest, WheelAndKeysScrollAndTheNextLineBringsTheEndBack)
{
    AddLines(200);
    const int end = log.GetScrollMax();
    ASSERT_GT(end, 0);
    ASSERT_EQ(log.GetScrollPos(), end);

    WheelUp();
    EXPECT_LT(log.GetScrollPos(), end) << "the wheel";
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(log.GetScrollPos(), 0) << "Ctrl+Home";
    Key(Qt::Key_Down);
    EXPECT_EQ(log.GetScrollPos(), 1) << "Down";
    Key(Qt::Key_PageDown);
    EXPECT_GT(log.GetScrollPos(), 2) << "Page Down";
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(log.GetScrollPos(), end) << "Ctrl+End";

    Key(Qt::Key_PageUp);
    ASSERT_LT(log.GetScrollPos(), end);
    log.Insert(log.GetLength(), "Trying next voice..\n");
    log.ScrollToEnd();
    QApplication::processEvents();
    ExpectAtTheEnd();
    EXPECT_EQ(log.GetScrollMax(), end + 1);
}

// A view scrolled up by the user stays there when the window is resized;
// one at the end stays at the end.
TEST_F(LogViewTest, AResizeKeepsTheEndInSightOnlyWhenItWasThere)
{
    AddLines(100);
    Widget(log)->resize(320, 200);
    QApplication::processEvents();
    ExpectAtTheEnd();

    log.SetScrollPos(10);
    Widget(log)->resize(320, 100);
    QApplication::processEvents();
    EXPECT_EQ(log.GetScrollPos(), 10);
}

TEST_F(LogViewTest, TakesNoTyping)
{
    log.Insert(0, "Trying next voice..\n");
    Key(Qt::Key_X);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(log.GetText(), "Trying next voice..\n");
}

} // namespace
