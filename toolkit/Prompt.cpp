#include "Prompt.h"
#include "Utf8.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Texts longer than this (the About essays) go into a scrolling pane so the
// box never grows taller than the screen.
constexpr int kLongTextChars = 600;

PromptHandler& Handler()
{
    static PromptHandler handler;
    return handler;
}

void ShowBox(PromptKind kind, const std::string& raw)
{
    const bool plain = !raw.empty() && raw[0] == kPlainTextMarker;
    const std::string shown = ReadableUtf8(std::string_view(raw).substr(plain ? 1 : 0));
    const QString text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));

    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    box.setModal(true);

    auto* icon = new QLabel;
    const auto pixmap = kind == PromptKind::Exclamation ? QStyle::SP_MessageBoxWarning
                                                        : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(box.style()->standardIcon(pixmap).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    QWidget* body;
    if (text.size() > kLongTextChars) {
        auto* pane = new QPlainTextEdit;
        pane->setReadOnly(true);
        pane->setPlainText(text);
        pane->setMinimumSize(520, 360);
        body = pane;
    } else {
        auto* label = new QLabel;
        // Plain text: a path with brackets or angle brackets is shown as it is.
        label->setTextFormat(plain ? Qt::PlainText : Qt::AutoText);
        label->setText(text);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body = label;
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(body, 1);
    auto* column = new QVBoxLayout(&box);
    column->addLayout(row);
    column->addWidget(buttons);

    QApplication::beep();
    box.exec();
}

void Show(PromptKind kind, const std::string& text)
{
    // Copy: the handler may replace itself while it runs.
    const PromptHandler handler = Handler();
    if (handler)
        handler(kind, text);
    else
        ShowBox(kind, text);
}

} // namespace

void Exclamation(const std::string& text) { Show(PromptKind::Exclamation, text); }

void PromptOK(const std::string& text) { Show(PromptKind::Information, text); }

PromptHandler SetPromptHandler(PromptHandler handler)
{
    PromptHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

std::string PlainText(std::string_view text)
{
    std::string result(1, kPlainTextMarker);
    result += text;
    return result;
}
