#include "ui/QtModalDialogs.h"

#include "ui/UiTexts.h"

#include <QFileDialog>
#include <QMessageBox>

void QtModalDialogs::showError(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, UiTexts::applicationTitle(), text, QMessageBox::Ok, parent_);
    box.exec();
}

void QtModalDialogs::showInformation(const QString& text)
{
    QMessageBox box(QMessageBox::Information, UiTexts::informationCaption(), text, QMessageBox::Ok, parent_);
    box.exec();
}

bool QtModalDialogs::confirm(const QString& question)
{
    return askOkCancel(question, QMessageBox::Ok);
}

bool QtModalDialogs::confirmDefaultCancel(const QString& question)
{
    return askOkCancel(question, QMessageBox::Cancel);
}

bool QtModalDialogs::askOkCancel(const QString& question, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, UiTexts::confirmCaption(), question, QMessageBox::Ok | QMessageBox::Cancel,
                    parent_);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

std::optional<QString> QtModalDialogs::chooseFileToOpen()
{
    QFileDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("dlAbrir"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The chosen name need not exist; opening it then reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!lastOpenedFile_.isEmpty())
        dialog.selectFile(lastOpenedFile_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    lastOpenedFile_ = dialog.selectedFiles().constFirst();
    return lastOpenedFile_;
}

std::optional<QString> QtModalDialogs::chooseFileToSave(const QString& initialFileName)
{
    QFileDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("dlGuardar"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(initialFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
