// The controls as Qt draws them: a user's pick, the widgets' state.

#include "Controls.h"
#include "QtCtrl.h"

#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The user picks with activated(); the program's own SetData must not fire.
void UserPicks(DropList& list, int index)
{
    auto* combo = static_cast<QComboBox*>(Widget(list));
    // setCurrentIndex alone does not emit activated(), which Qt keeps for the user's choice, so
    // the helper emits it after the index is in place.
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

TEST(DropList, ActionFiresOnTheUsersChoiceOnly)
{
    DropList list;
    int actions = 0;
    list.WhenAction << [&] { ++actions; };
    list.Add("3", "Speakers").Add("5", "Headphones");
    list <<= "5";
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(list.GetIndex(), 1);

    UserPicks(list, 0);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(list.GetData(), "3");
}

TEST(DropList, KeepsAValueThatIsNoEntrysKeyAndShowsNothing)
{
    DropList list;
    // Before a value is set there is no data at all, which differs from a value that matches no
    // key.
    EXPECT_FALSE(list.GetData());
    list.Add("x", "x");
    EXPECT_EQ(list.GetIndex(), -1) << "adding an entry must not select it";
    list <<= "while awake";
    EXPECT_EQ(list.GetData(), "while awake");
    // Asks the combo box itself, so a wrong entry left on screen would show even if GetData were
    // right.
    EXPECT_EQ(static_cast<QComboBox*>(Widget(list))->currentIndex(), -1);
}

TEST(DropList, NotEditableLocksTheList)
{
    DropList list;
    list.Add("a", "a");
    list.SetEditable(false);
    EXPECT_FALSE(Widget(list)->isEnabled());
    list.SetEditable(true);
    EXPECT_TRUE(Widget(list)->isEnabled());
}

TEST(Switch, OneCaseSwitchStartsUnmarkedAndFollowsItsValue)
{
    Switch sw;
    sw.Add(0, "x");
    EXPECT_FALSE(sw.GetData());
    EXPECT_FALSE(sw.IsMarked());

    std::vector<int> seen;
    // The action sets a value of no case while the click is still being handled; the mark must be
    // gone afterwards and the value must stay 1.
    sw.WhenAction = [&] { seen.push_back(*sw.GetData()); sw <<= 1; };
    Widget(sw)->findChild<QRadioButton*>()->click();
    EXPECT_EQ(seen, std::vector<int>({0})) << "the click selects the case before the action runs";
    EXPECT_FALSE(sw.IsMarked());
    EXPECT_EQ(sw.GetData(), 1);
}

TEST(LineEdit, InsertsAtTheEndAndScrollsThere)
{
    LineEdit log;
    // A small view, so that 200 lines overflow it and the scroll checks mean something.
    Widget(log)->resize(200, 80);
    for (int i = 0; i < 200; ++i)
        log.Insert(log.GetLength(), "line " + std::to_string(i) + "\n");
    ASSERT_GT(log.GetScrollMax(), 0);
    log.SetScrollPos(0);
    log.ScrollToEnd();
    EXPECT_EQ(log.GetScrollPos(), log.GetScrollMax());
    EXPECT_EQ(log.GetText().substr(0, 7), "line 0\n");
}

} // namespace
