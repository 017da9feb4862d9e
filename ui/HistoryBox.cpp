#include "ui/HistoryBox.h"

#include "ui/BesideWindow.h"
#include "ui/DbDateEdit.h"
#include "ui/KeyWindowView.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize boxSize(480, 470);
constexpr int narrowestWidth = 360;

QLineEdit* readOnlyLine(QWidget* parent, const char* objectName)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setReadOnly(true);
    return box;
}

QLabel* labelFor(QWidget* buddy, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}

HistoryBox::HistoryBox(QWidget* window) : QDialog(window)
{
    setObjectName(QStringLiteral("HistoryBox"));
    setWindowTitle(QStringLiteral("Historial"));
    setModal(false);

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
    fileBox = readOnlyLine(this, "versionFile");
    auto* values = new QFormLayout;
    values->addRow(labelFor(nameBox, QStringLiteral("&Nombre:"), this), nameBox);
    values->addRow(labelFor(dateBox, QStringLiteral("F&echa:"), this), dateBox);
    values->addRow(labelFor(remarksBox, QStringLiteral("&Observación:"), this), remarksBox);
    values->addRow(labelFor(fileBox, QStringLiteral("F&ichero:"), this), fileBox);

    restoreButton = addButton(QStringLiteral("&Restaurar esta versión"), "restoreButton",
                              QStringLiteral("Pone los valores de esta versión, fichero incluido, en el documento, "
                                             "que queda en edición para guardarlo"));
    downloadButton = addButton(QStringLiteral("&Descargar fichero"), "downloadVersionButton",
                               QStringLiteral("Guarda una copia del fichero de esta versión"));
    openButton = addButton(QStringLiteral("&Abrir fichero"), "openVersionButton",
                           QStringLiteral("Abre una copia del fichero de esta versión con la aplicación del escritorio"));
    closeButton = addButton(QStringLiteral("&Cerrar"), "closeHistoryButton", QString());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restoreButton);
    buttons->addWidget(downloadButton);
    buttons->addWidget(openButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(versionList, 1);
    layout->addLayout(values);
    layout->addLayout(buttons);
    resize(boxSize);

    connect(restoreButton, &QPushButton::clicked, this, &HistoryBox::restoreRequested);
    connect(downloadButton, &QPushButton::clicked, this, &HistoryBox::downloadRequested);
    connect(openButton, &QPushButton::clicked, this, &HistoryBox::openRequested);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

QPushButton* HistoryBox::addButton(const QString& text, const char* objectName, const QString& description)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    if (!description.isEmpty())
        button->setToolTip(description);
    button->setAccessibleDescription(description);
    return button;
}

void HistoryBox::open()
{
    if (!placed_) {
        const int width = std::clamp(roomBesideWindow(*parentWidget()), narrowestWidth, boxSize.width());
        setGeometry(besideWindow(*parentWidget(), QSize(width, boxSize.height())));
        fitColumns();
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    versionList->setFocus();
}

void HistoryBox::fitColumns()
{
    // The moment whole, as the date box shows one; who next; what changed
    // takes the rest.
    const QString widestDate = DbDateEdit::toText(QDateTime(QDate(2024, 12, 28), QTime(23, 58, 58)), QLocale());
    const QFontMetrics metrics = versionList->fontMetrics();
    versionList->setColumnWidth(0, metrics.horizontalAdvance(widestDate) + metrics.averageCharWidth());
    versionList->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("usuario@equipo-largo")));
}

void HistoryBox::showEntry(const QString& name)
{
    setWindowTitle(name.isEmpty() ? QStringLiteral("Historial") : QStringLiteral("Historial de «%1»").arg(name));
}

void HistoryBox::showVersion(const QString& name, const QString& date, const QString& remarks, const QString& fileName)
{
    nameBox->setText(name);
    nameBox->setCursorPosition(0);
    dateBox->setText(date);
    remarksBox->setPlainText(remarks);
    fileBox->setText(fileName);
    fileBox->setCursorPosition(0);
}

void HistoryBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Back to the window, whatever the window manager would pick next.
    if (parentWidget()->isVisible())
        parentWidget()->activateWindow();
}
