// The log view as a screen reader meets it through Qt's accessibility
// interfaces: its role and state, the whole text, lines, ranges and the
// selection. (Qt passes the events of appended lines on only to a listening
// screen reader: the end-to-end test over AT-SPI hears them.)

#include "LogView.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Gives each test a fresh, empty view that is sized but not shown; text goes in through the view
// and is read back through Qt's interfaces.
class LogViewAccessibleTest : public testing::Test {
protected:
    void SetUp() override { view.resize(320, 120); }

    // Qt keeps the interface and owns it, so the tests ask for it again when they need it and
    // delete nothing.
    QAccessibleInterface* Accessible() { return QAccessible::queryAccessibleInterface(&view); }
    QAccessibleTextInterface* Text() { return Accessible()->textInterface(); }

    LogView view;
};

TEST_F(LogViewAccessibleTest, IsAReadOnlyMultiLineTextWithTheWholeLog)
{
    QAccessibleInterface* a = Accessible();
    ASSERT_NE(a, nullptr);
    // The role alone would suggest that typing works; the readOnly state checked next rules that
    // out.
    EXPECT_EQ(a->role(), QAccessible::EditableText);
    EXPECT_TRUE(a->state().readOnly);
    EXPECT_TRUE(a->state().multiLine);
    ASSERT_NE(Text(), nullptr) << "no text interface: a screen reader finds no text";

    view.Append("RandomNewVoiceWait=6000_msec\n");
    view.Append("Started voice 0 file: dobro jutro – Žiga.wav\n");
    const QString all = QStringLiteral("RandomNewVoiceWait=6000_msec\nStarted voice 0 file: dobro jutro – Žiga.wav\n");
    // size() counts UTF-16 units, so Ž and the dash count one each, although they take two and
    // three bytes in the UTF-8 appended above.
    EXPECT_EQ(Text()->characterCount(), all.size());
    EXPECT_EQ(Text()->text(0, Text()->characterCount()), all);
    EXPECT_EQ(Text()->text(0, -1), all);
    EXPECT_EQ(a->text(QAccessible::Value), all);
}

TEST_F(LogViewAccessibleTest, RangesAndLinesAreCountedInCharactersAcrossLines)
{
    view.Append("one\nčetrti\n\nlast line\n");
    QAccessibleTextInterface* t = Text();
    struct Range { int start; int end; const char* text; };
    // The end is exclusive: 2 to 6 takes the e at 2, the line feed at 3, then č and e at 4 and 5.
    for (const Range& r : {Range{0, 3, "one"}, Range{2, 6, "e\nče"}, Range{4, 10, "četrti"},
                           Range{9, 13, "i\n\nl"}, Range{12, 21, "last line"}, Range{5, 5, ""}})
        EXPECT_EQ(t->text(r.start, r.end), QString::fromUtf8(r.text)) << r.start << ".." << r.end;

    struct Line { int offset; const char* line; int start; int end; };
    // A line includes its line feed, so offset 3 still belongs to "one" and offset 4 begins the
    // next line.
    const Line lines[] = {
        {0, "one\n", 0, 4},      {3, "one\n", 0, 4},          {4, "četrti\n", 4, 11},
        {11, "\n", 11, 12},      {12, "last line\n", 12, 22}, {21, "last line\n", 12, 22},
        {22, "", 22, 22},  // the open line after the last line feed
    };
    for (const Line& l : lines) {
        // No row expects -2, so a call that leaves either value unset fails.
        int start = -2, end = -2;
        EXPECT_EQ(t->textAtOffset(l.offset, QAccessible::LineBoundary, &start, &end), QString::fromUtf8(l.line))
            << l.offset;
        EXPECT_EQ(start, l.start) << l.offset;
        EXPECT_EQ(end, l.end) << l.offset;
    }
    // The newest message, as a screen reader asks for it at the last character.
    int start = 0, end = 0;
    EXPECT_EQ(t->textAtOffset(t->characterCount() - 1, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("last line\n"));
    // Offset 12 starts "last line", so the line before it is the empty one at 11; offset 2 below
    // lies in the first line, with nothing before it.
    EXPECT_EQ(t->textBeforeOffset(12, QAccessible::LineBoundary, &start, &end), QStringLiteral("\n"));
    EXPECT_EQ(t->textAfterOffset(0, QAccessible::LineBoundary, &start, &end), QString::fromUtf8("četrti\n"));
    EXPECT_EQ(t->textBeforeOffset(2, QAccessible::LineBoundary, &start, &end), QString());
    EXPECT_EQ(t->textAtOffset(5, QAccessible::WordBoundary, &start, &end), QString::fromUtf8("četrti"));
}

TEST_F(LogViewAccessibleTest, SelectionIsSharedBothWays)
{
    view.Append("Trying next voice..\nIndex found at fileind: 2\n");
    QAccessibleTextInterface* t = Text();
    EXPECT_EQ(t->selectionCount(), 0);
    // The first line takes 20 characters with its line feed, so 7 is the n of "next" and 25 falls
    // just after "Index".
    t->setSelection(0, 7, 25);
    EXPECT_EQ(view.SelectedText(), QStringLiteral("next voice..\nIndex"));
    int start = 0, end = 0;
    t->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(7, 25));

    // The other direction: a selection made in the view must show up in the interface.
    view.SelectAll();
    EXPECT_EQ(t->selectionCount(), 1);
    t->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, t->characterCount()));
    t->removeSelection(0);
    EXPECT_EQ(t->selectionCount(), 0);
}

}  // namespace
