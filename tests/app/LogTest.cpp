#include "WindowFixture.h"

#include <QWidget>

#include <string>

namespace {

using LogTest = WindowFixture;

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
    w.Widget()->show();
    for (int i = 0; i < 100; ++i)
        w.AppendLog("Index found at fileind: " + std::to_string(i) + "\n");
    ASSERT_GT(w.text.GetScrollMax(), 0);
    EXPECT_EQ(w.text.GetScrollPos(), w.text.GetScrollMax());

    w.text.SetScrollPos(0);
    w.AppendLog("Trying next voice..\n");
    EXPECT_EQ(w.text.GetScrollPos(), w.text.GetScrollMax());
}

} // namespace
