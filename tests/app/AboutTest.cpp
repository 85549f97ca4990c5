#include "AboutTexts.h"
#include "QtCtrl.h"
#include "WindowHarness.h"

#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <string>

namespace {

using AboutTest = WindowFixture;

TEST_F(AboutTest, AboutShowsTheSlovenianTextHeadingFirst)
{
    qndTallomirAPort& w = Window();
    w.about.WhenAction();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].kind, PromptKind::Information);
    // A search backwards from position 0 can match only at the very start, so a result of 0 means
    // the text begins with this heading.
    EXPECT_EQ(prompts.Boxes()[0].text.rfind("\1O programu(about software):\n"
                                            "(click on left about small button for english!)\n\n",
                                            0),
              0u);
}

TEST_F(AboutTest, LeftSwitchShowsEnglishAndKeepsNoMark)
{
    qndTallomirAPort& w = Window();
    // Starts as true so that the check below fails too if the hook is never run.
    bool markedWhileOpen = true;
    prompts.whileOpen = [&](const RecordingPrompts::Box&) { markedWhileOpen = w.aboutL.IsMarked(); };
    Widget(w.aboutL)->findChild<QRadioButton*>()->click();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, AboutTextEnglish);
    EXPECT_EQ(prompts.Boxes()[0].text[0], '\1');
    EXPECT_FALSE(markedWhileOpen) << "the mark is cleared before the box opens";
    EXPECT_FALSE(w.aboutL.IsMarked());
}

TEST_F(AboutTest, RightSwitchShowsNothingAndKeepsNoMark)
{
    qndTallomirAPort& w = Window();
    Widget(w.aboutR)->findChild<QRadioButton*>()->click();
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_FALSE(w.aboutR.IsMarked());
    EXPECT_EQ(w.aboutR.GetData(), 1);
}

// The switches lie over the ends of the About button and take its clicks there.
TEST_F(AboutTest, ClicksOnTheSwitchesDoNotPressAbout)
{
    qndTallomirAPort& w = Window();
    Widget(w)->show();
    for (Switch* sw : {&w.aboutL, &w.aboutR}) {
        auto* radio = Widget(*sw)->findChild<QRadioButton*>();
        const QPoint centre = radio->mapTo(Widget(w), radio->rect().center());
        QWidget* hit = Widget(w)->childAt(centre);
        EXPECT_TRUE(hit == radio || hit == Widget(*sw)) << sw->GetLayoutId();
    }
    // The probe is halfway along the button, clear of the switches at its ends, so the button
    // itself must be what lies there.
    const Rect about = w.about.GetRect();
    EXPECT_EQ(Widget(w)->childAt(QPoint((about.left + about.right) / 2, about.bottom - 2)),
              Widget(w.about));

    Widget(w.aboutR)->findChild<QRadioButton*>()->click();
    EXPECT_TRUE(prompts.Boxes().empty()) << "About must not have been pressed";
}

TEST(AboutTexts, BothTextsArePlainAndOfEssayLength)
{
    for (const char* text : {AboutTextSlovenian, AboutTextEnglish}) {
        const std::string s(text);
        EXPECT_EQ(s[0], '\1');
        EXPECT_GT(s.size(), 4000u);
        EXPECT_NE(s.find("once-"), std::string::npos);
        EXPECT_NE(s.find("while asleep"), std::string::npos);
    }
}

TEST(AboutTexts, KeepTheirShape)
{
    const std::string slovenian(AboutTextSlovenian);
    EXPECT_EQ(slovenian.rfind("\1O programu(about software):\n(click on left about small button for english!)\n\n", 0), 0u);
    EXPECT_EQ(slovenian.back(), '\n') << "every Slovenian line ends in a line feed";
    EXPECT_EQ(slovenian.find("\r"), std::string::npos);

    const std::string english(AboutTextEnglish);
    EXPECT_NE(english.back(), '\n') << "the English text's last line has no line feed";
    // Where char is signed, a byte such as 0xC4 is negative and would pass as ASCII without the
    // cast.
    const auto nonAscii = std::find_if(english.begin(), english.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
    EXPECT_EQ(nonAscii, english.end()) << "the English text is ASCII; byte " << (nonAscii - english.begin());
}

} // namespace
