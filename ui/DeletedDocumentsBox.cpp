#include "ui/DeletedDocumentsBox.h"

#include "ui/BesideWindow.h"
#include "ui/DbDateEdit.h"
#include "ui/KeyWindowView.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize deletedBoxSize(520, 360);
constexpr int narrowestDeletedBox = 360;

}

DeletedDocumentsBox::DeletedDocumentsBox(QWidget* window) : QDialog(window)
{
    setObjectName(QStringLiteral("DeletedDocumentsBox"));
    setWindowTitle(QStringLiteral("Documentos borrados"));
    setModal(false);

    deletedList = new KeyWindowView(this);
    deletedList->setObjectName(QStringLiteral("deletedList"));
    deletedList->setAccessibleName(QStringLiteral("Documentos borrados"));
    auto* label = new QLabel(QStringLiteral("&Documentos borrados, el último primero:"), this);
    label->setObjectName(QStringLiteral("deletedLabel"));
    label->setBuddy(deletedList);

    recoverButton = new QPushButton(QStringLiteral("&Recuperar"), this);
    recoverButton->setObjectName(QStringLiteral("recoverButton"));
    recoverButton->setAutoDefault(false);
    recoverButton->setToolTip(QStringLiteral("Vuelve a poner el documento seleccionado, con su fichero, en el catálogo"));
    recoverButton->setAccessibleDescription(recoverButton->toolTip());
    closeButton = new QPushButton(QStringLiteral("&Cerrar"), this);
    closeButton->setObjectName(QStringLiteral("closeDeletedButton"));
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(recoverButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(deletedList, 1);
    layout->addLayout(buttons);
    resize(deletedBoxSize);

    connect(recoverButton, &QPushButton::clicked, this, &DeletedDocumentsBox::recoverRequested);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter or a double click on a row asks as the button does.
    connect(deletedList, &QAbstractItemView::activated, this, &DeletedDocumentsBox::recoverRequested);
}

void DeletedDocumentsBox::open()
{
    if (!placed_) {
        const int width = std::clamp(roomBesideWindow(*parentWidget()), narrowestDeletedBox, deletedBoxSize.width());
        setGeometry(besideWindow(*parentWidget(), QSize(width, deletedBoxSize.height())));
        fitColumns();
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    deletedList->setFocus();
}

void DeletedDocumentsBox::fitColumns()
{
    // The name takes what the moment, who and the file name leave.
    const QString widestDate = DbDateEdit::toText(QDateTime(QDate(2024, 12, 28), QTime(23, 58, 58)), QLocale());
    const QFontMetrics metrics = deletedList->fontMetrics();
    deletedList->setColumnWidth(0, width() / 3);
    deletedList->setColumnWidth(1, metrics.horizontalAdvance(widestDate) + metrics.averageCharWidth());
    deletedList->setColumnWidth(2, metrics.horizontalAdvance(QStringLiteral("usuario@equipo")));
}

void DeletedDocumentsBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Back to the window, whatever the window manager would pick next.
    if (parentWidget()->isVisible())
        parentWidget()->activateWindow();
}
