#include "ui/DeletedDocumentsBox.h"

#include "ui/BesideWindow.h"
#include "ui/KeyWindowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr QSize deletedBoxSize(480, 360);
constexpr int narrowestDeletedBox = 330;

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
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(recoverButton);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(deletedList, 1);
    layout->addLayout(buttons);
    resize(deletedBoxSize);

    connect(recoverButton, &QPushButton::clicked, this, &DeletedDocumentsBox::recoverRequested);
    // Enter or a double click on a row asks as the button does.
    connect(deletedList, &QAbstractItemView::activated, this, &DeletedDocumentsBox::recoverRequested);
}

void DeletedDocumentsBox::open()
{
    if (!placed_) {
        const int width = std::clamp(roomBesideWindow(*parentWidget()), narrowestDeletedBox, deletedBoxSize.width());
        setGeometry(besideWindow(*parentWidget(), QSize(width, deletedBoxSize.height())));
    }
    show();
    if (!placed_) {
        fitColumns();
        placed_ = true;
    }
    raise();
    activateWindow();
    deletedList->setFocus();
}

void DeletedDocumentsBox::fitColumns()
{
    // The moment whole; the name, who and the file name share the rest.
    deletedList->fitColumns(1, {45, 0, 30, 25});
}

void DeletedDocumentsBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Back to the window, whatever the window manager would pick next.
    if (parentWidget()->isVisible())
        parentWidget()->activateWindow();
}
