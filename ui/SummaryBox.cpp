/*
 * Builds the whole dialog in its constructor: a labelled read-only text above a row with a copy
 * and an accept button. Copying leaves the box open; accepting closes it. The widgets are children
 * of the dialog and are deleted with it.
 */
#include "ui/SummaryBox.h"

#include "ui/UiTexts.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QSize boxSize(520, 300);

}

SummaryBox::SummaryBox(const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SummaryBox"));
    setWindowTitle(UiTexts::applicationTitle());
    textBox = new QPlainTextEdit(text, this);
    textBox->setObjectName(QStringLiteral("summaryText"));
    // Must precede the interaction flags, since setReadOnly() sets flags of its own and would
    // replace them.
    textBox->setReadOnly(true);
    // Selectable and movable through with the keys, as a read-only document.
    textBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textBox->setAccessibleName(QStringLiteral("Resumen"));
    auto* label = new QLabel(QStringLiteral("&Resumen:"), this);
    // The buddy makes Alt+R, from the label's "&R", move the focus to the text.
    label->setBuddy(textBox);

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole emits neither accepted() nor rejected(), so this button cannot close the box.
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copiar"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copySummary"));
    // Otherwise this button would become the default when focused, and Enter would copy instead of
    // closing.
    copy->setAutoDefault(false);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("acceptSummary"));
    ok->setDefault(true);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(textBox->toPlainText()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(textBox);
    layout->addWidget(buttons);
    resize(boxSize);
    textBox->setFocus();
}
