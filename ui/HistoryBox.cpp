/*
 * Lays out the list of versions above read-only boxes for the values of one of them, and turns its
 * three buttons into signals. It reads nothing itself: its owner gives versionList a model, fills
 * the rest through showEntry() and showVersion(), and enables or disables the buttons as the
 * selection changes. The widgets must exist before the layouts that place them and before
 * setView(), which takes the list.
 */
#include "ui/HistoryBox.h"

#include "ui/KeyWindowView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* readOnlyLine(QWidget* parent, const char* objectName)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    // Read-only rather than disabled, so the text can still be selected and copied.
    box->setReadOnly(true);
    return box;
}

// The buddy takes the focus when the user presses Alt with the letter after "&" in the text. Those
// letters must differ within the box, buttons included: "F&echa" and "F&ichero" use their second
// letter because both words start alike.
QLabel* labelFor(QWidget* buddy, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}

HistoryBox::HistoryBox(QWidget* window) : KeyWindowBox(window, QSize(440, 460), 330)
{
    setObjectName(QStringLiteral("HistoryBox"));
    setWindowTitle(QStringLiteral("Historial"));

    versionList = new KeyWindowView(this);
    versionList->setObjectName(QStringLiteral("versionList"));
    versionList->setAccessibleName(QStringLiteral("Versiones"));
    auto* listLabel = labelFor(versionList, QStringLiteral("&Versiones:"), this);
    listLabel->setObjectName(QStringLiteral("versionsLabel"));

    nameBox = readOnlyLine(this, "versionName");
    dateBox = readOnlyLine(this, "versionDate");
    remarksBox = new QPlainTextEdit(this);
    remarksBox->setObjectName(QStringLiteral("versionRemarks"));
    remarksBox->setReadOnly(true);
    remarksBox->setTabChangesFocus(true);
    // A few lines: the list of versions takes what room there is.
    remarksBox->setFixedHeight(5 * remarksBox->fontMetrics().lineSpacing() + 2 * remarksBox->frameWidth() + 8);
    fileBox = readOnlyLine(this, "versionFile");

    restoreButton = addButton(QStringLiteral("&Restaurar esta versión"), "restoreButton",
                              QStringLiteral("Pone los valores de esta versión, fichero incluido, en el documento, "
                                             "que queda en edición para guardarlo"));
    downloadButton = addButton(QStringLiteral("&Descargar fichero"), "downloadVersionButton",
                               QStringLiteral("Guarda una copia del fichero de esta versión"));
    openButton = addButton(QStringLiteral("&Abrir fichero"), "openVersionButton",
                           QStringLiteral("Abre una copia del fichero de esta versión con la aplicación del escritorio"));
    // The file's two commands under its name, so the box stays narrow
    // enough to sit beside the window.
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(downloadButton);
    fileButtons->addWidget(openButton);
    // The stretch takes the spare width, so the two buttons keep their own size at the left.
    fileButtons->addStretch();
    auto* values = new QFormLayout;
    values->addRow(labelFor(nameBox, QStringLiteral("&Nombre:"), this), nameBox);
    values->addRow(labelFor(dateBox, QStringLiteral("F&echa:"), this), dateBox);
    values->addRow(labelFor(remarksBox, QStringLiteral("&Observación:"), this), remarksBox);
    values->addRow(labelFor(fileBox, QStringLiteral("F&ichero:"), this), fileBox);
    // The empty label puts the buttons in the column of the values, right under the file's name.
    values->addRow(QString(), fileButtons);
    auto* restoreRow = new QHBoxLayout;
    restoreRow->addWidget(restoreButton);
    restoreRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(versionList, 1);
    layout->addLayout(values);
    layout->addLayout(restoreRow);
    // The moment whole; who and what changed share the rest.
    setView(versionList, 0, {0, 45, 55});

    // The signals are passed straight on, so a click changes nothing in the box by itself.
    connect(restoreButton, &QPushButton::clicked, this, &HistoryBox::restoreRequested);
    connect(downloadButton, &QPushButton::clicked, this, &HistoryBox::downloadRequested);
    connect(openButton, &QPushButton::clicked, this, &HistoryBox::openRequested);
}

QPushButton* HistoryBox::addButton(const QString& text, const char* objectName, const QString& description)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(objectName));
    // In a dialog, Enter typed in another control can press an auto-default button; with this off
    // it cannot start a restore.
    button->setAutoDefault(false);
    if (!description.isEmpty())
        button->setToolTip(description);
    button->setAccessibleDescription(description);
    return button;
}

// With the name "Acta" the title reads "Historial de «Acta»"; an empty name brings back the plain
// title.
void HistoryBox::showEntry(const QString& name)
{
    setWindowTitle(name.isEmpty() ? QStringLiteral("Historial") : QStringLiteral("Historial de «%1»").arg(name));
}

void HistoryBox::showVersion(const QString& name, const QString& date, const QString& remarks, const QString& fileName)
{
    // setText() leaves the cursor at the end, so a long name would show its tail. The cursor goes
    // back to the start here and for the file's name; setPlainText() already starts at the top.
    nameBox->setText(name);
    nameBox->setCursorPosition(0);
    dateBox->setText(date);
    remarksBox->setPlainText(remarks);
    fileBox->setText(fileName);
    fileBox->setCursorPosition(0);
}
