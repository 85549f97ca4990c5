#include "App.h"
#include "Prompt.h"
#include "RecordingPrompts.h"
#include "TopWindow.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(Prompt, PlainTextPutsTheMarkerInFront)
{
    // The octal escape ends at the a, which is no octal digit, so the marker is a single character
    // of value 1.
    EXPECT_EQ(PlainText("a [b]"), std::string("\1a [b]"));
}

TEST(Prompt, RecordingHandlerSeesKindAndTextAndIsRemovedAfterwards)
{
    {
        RecordingPrompts prompts;
        Exclamation(PlainText("warn"));
        PromptOK(PlainText("info"));
        ASSERT_EQ(prompts.Boxes().size(), 2u);
        EXPECT_EQ(prompts.Boxes()[0].kind, PromptKind::Exclamation);
        EXPECT_EQ(prompts.Boxes()[0].text, "\1warn");
        EXPECT_EQ(prompts.Boxes()[1].kind, PromptKind::Information);
    }
    EXPECT_FALSE(SetPromptHandler(nullptr));
}

// The real box, on the offscreen platform: a posted callback runs inside the
// box's own loop, reads what the box shows and presses OK.
TEST(Prompt, RealBoxShowsMarkedTextLiterallyAndRunsPostedCallbacks)
{
    InstallTimerPump();
    TopWindow owner;
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    // Posted before the box opens, because Exclamation returns only once the box is closed.
    owner.PostCallback([&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QApplication::applicationName());
        for (QLabel* label : box->findChildren<QLabel*>()) {
            // Skips labels without text, which would otherwise overwrite what was found.
            if (!label->text().isEmpty()) {
                shown = label->text();
                format = label->textFormat();
            }
        }
        for (QPushButton* button : box->findChildren<QPushButton*>())
            button->click();
    });
    Exclamation(PlainText("Can't open sound file:\n<b>[x]</b>.wav"));
    EXPECT_EQ(shown, QString("Can't open sound file:\n<b>[x]</b>.wav"));
    // text() returns the tags unchanged in either format, so only this check shows that they are
    // not rendered.
    EXPECT_EQ(format, Qt::PlainText);
}

} // namespace
