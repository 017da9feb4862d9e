/*
 * Builds the search box and turns its two buttons into one signal that carries the direction. A
 * change of the text or of the check box wipes the last result, which no longer answers what the
 * box asks. Closing only hides the box, so the same widgets come back at the next opening.
 */
#include "ui/FindBox.h"

#include "ui/BesideWindow.h"
#include "ui/UiTexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FindBox::FindBox(QWidget* window) : QDialog(window)
{
    setObjectName(QStringLiteral("FindBox"));
    setWindowTitle(QStringLiteral("Buscar"));
    setModal(false);
    textBox = new QLineEdit(this);
    textBox->setObjectName(QStringLiteral("textBox"));
    textBox->setAccessibleName(QStringLiteral("Texto a buscar"));
    textBox->setMinimumWidth(200);
    contentCheck = new QCheckBox(QStringLiteral("También en el &contenido"), this);
    contentCheck->setObjectName(QStringLiteral("contentCheck"));
    previousButton = new QPushButton(QStringLiteral("Anterior"), this);
    previousButton->setObjectName(QStringLiteral("previousButton"));
    previousButton->setAccessibleName(QStringLiteral("Buscar anterior"));
    // Buttons in a dialog are auto-default unless told otherwise: with the focus here, Enter would
    // search backwards instead of pressing the default button.
    previousButton->setAutoDefault(false);
    nextButton = new QPushButton(QStringLiteral("Siguiente"), this);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    nextButton->setAccessibleName(QStringLiteral("Buscar siguiente"));
    // Enter in the text searches forwards.
    nextButton->setDefault(true);
    resultLine = new QLabel(this);
    resultLine->setObjectName(QStringLiteral("resultLine"));
    resultLine->setAccessibleName(QStringLiteral("Resultado de la búsqueda"));
    // Room for the line from the start, so the box does not grow when it fills.
    resultLine->setMinimumHeight(resultLine->fontMetrics().height());

    auto* layout = new QGridLayout(this);
    layout->addWidget(textBox, 0, 0, 1, 2);
    layout->addWidget(contentCheck, 1, 0, 1, 2);
    layout->addWidget(previousButton, 2, 0);
    layout->addWidget(nextButton, 2, 1);
    layout->addWidget(resultLine, 3, 0, 1, 2);
    // The dialog keeps to the size its layout asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(previousButton, &QPushButton::clicked, this, [this] { emit findRequested(false); });
    connect(nextButton, &QPushButton::clicked, this, [this] { emit findRequested(true); });
    connect(textBox, &QLineEdit::textChanged, this, [this] {
        clearResult();
        updateButtons();
    });
    connect(contentCheck, &QCheckBox::toggled, this, &FindBox::clearResult);
    // The text box starts empty without a textChanged, so the buttons are disabled here for the
    // first time.
    updateButtons();
}

QString FindBox::text() const
{
    return textBox->text();
}

void FindBox::open()
{
    // A box already open stays where the user has moved it.
    if (!isVisible())
        placeBesideWindow();
    show();
    raise();
    activateWindow();
    textBox->setFocus();
    textBox->selectAll();
}

void FindBox::placeBesideWindow()
{
    // Needs a parent window, as hideEvent() does: both use parentWidget() without a check.
    setGeometry(besideWindow(*parentWidget(), sizeHint()));
}

void FindBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Back to the window, whatever the window manager would pick next.
    if (parentWidget()->isVisible())
        parentWidget()->activateWindow();
}

void FindBox::showNotFound(const QString& text)
{
    resultLine->setText(UiTexts::notFound(text));
}

void FindBox::clearResult()
{
    resultLine->clear();
}

void FindBox::updateButtons()
{
    // Spaces count as text: a single space enables both buttons.
    const bool hasText = !textBox->text().isEmpty();
    previousButton->setEnabled(hasText);
    nextButton->setEnabled(hasText);
}
