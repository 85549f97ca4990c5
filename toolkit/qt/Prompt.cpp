#include "Native.h"
#include "QtCtrl.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

void native::ShowBox(PromptKind kind, const std::string& shown, bool plain)
{
    // The window was closed while something was still to be said: the
    // program is ending, and a box without its window would keep it alive.
    if (TopWindowClosing())
        return;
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
    if (IsLongBoxText(shown)) {
        auto* pane = new QPlainTextEdit;
        pane->setReadOnly(true);
        pane->setPlainText(text);
        pane->setMinimumSize(kLongTextPane.cx, kLongTextPane.cy);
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
