/*
 * Builds the window's contents: a labelled list above a button row. The button's click and the
 * list's activated signal both end in recoverRequested, which carries no row, so the receiver has
 * to read the list's current row itself. The list gets no model here; the owner of the box sets
 * one before rows can show.
 */
#include "ui/DeletedDocumentsBox.h"

#include "ui/KeyWindowView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeletedDocumentsBox::DeletedDocumentsBox(QWidget* window) : KeyWindowBox(window, QSize(480, 360), 330)
{
    setObjectName(QStringLiteral("DeletedDocumentsBox"));
    setWindowTitle(QStringLiteral("Documentos borrados"));

    deletedList = new KeyWindowView(this);
    deletedList->setObjectName(QStringLiteral("deletedList"));
    deletedList->setAccessibleName(QStringLiteral("Documentos borrados"));
    auto* label = new QLabel(QStringLiteral("&Documentos borrados, el último primero:"), this);
    label->setObjectName(QStringLiteral("deletedLabel"));
    label->setBuddy(deletedList);

    recoverButton = new QPushButton(QStringLiteral("&Recuperar"), this);
    recoverButton->setObjectName(QStringLiteral("recoverButton"));
    // Enter in the list already asks through activated; as an automatic default button, this one
    // could also be clicked by the same key in a dialog.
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
    // The moment whole; the name, who and the file name share the rest.
    setView(deletedList, 1, {45, 0, 30, 25});

    connect(recoverButton, &QPushButton::clicked, this, &DeletedDocumentsBox::recoverRequested);
    // Enter or a double click on a row asks as the button does.
    connect(deletedList, &QAbstractItemView::activated, this, &DeletedDocumentsBox::recoverRequested);
}
