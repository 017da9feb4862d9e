#include "ui/DocumentsDialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>

DocumentsDialog::DocumentsDialog(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("dlAnadirDocumentos"));
    setWindowTitle(QStringLiteral("Añadir documentos"));
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFiles);
    setLabelText(QFileDialog::Accept, QStringLiteral("&Añadir"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    setLabelText(QFileDialog::LookIn, QStringLiteral("Buscar en:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("&Nombre:"));
    setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    setNameFilter(QStringLiteral("Todos los ficheros (*)"));
    // Qt's dialog renames its button "Open" while a folder is chosen: here
    // the folder is what gets added, so the button keeps its word.
    connect(this, &QFileDialog::currentChanged, this, [this] {
        QMetaObject::invokeMethod(this, [this] { setLabelText(QFileDialog::Accept, QStringLiteral("&Añadir")); },
                                  Qt::QueuedConnection);
    });
    foldersInsideBox = new QCheckBox(QStringLiteral("Incluir los ficheros de las &subcarpetas"), this);
    foldersInsideBox->setObjectName(QStringLiteral("foldersInsideBox"));
    foldersInsideBox->setAccessibleDescription(
        QStringLiteral("Con una carpeta elegida, añade también los ficheros de las carpetas que contiene"));
    // Below the rows Qt's dialog lays out, across all of them.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(foldersInsideBox, grid->rowCount(), 0, 1, grid->columnCount());
}

bool DocumentsDialog::foldersInside() const
{
    return foldersInsideBox->isChecked();
}

void DocumentsDialog::accept()
{
    // Qt's dialog would go into a chosen folder; here a folder is taken.
    const QStringList chosen = selectedFiles();
    for (const QString& path : chosen)
        if (!QFileInfo::exists(path))
            return QFileDialog::accept();
    if (!chosen.isEmpty())
        return QDialog::accept();
    QFileDialog::accept();
}
