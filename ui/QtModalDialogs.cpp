/*
 * Asks the user something through a Qt message box or file dialog and turns the outcome into a
 * plain value. Each method builds its dialog on the stack over parent_, blocks in exec() and lets
 * the dialog go on return. Backing out comes back as false, an empty optional or
 * ExistingFiles::Cancel, so callers can tell it from an answer. The remembered paths are members,
 * changed only after an accepted dialog, and they last as long as this object.
 */
#include "ui/QtModalDialogs.h"

#include "ui/DocumentsDialog.h"
#include "ui/SummaryBox.h"
#include "ui/UiTexts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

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

// Differs from confirm() only in the button that Enter presses: here a hasty Enter answers false.
bool QtModalDialogs::confirmDefaultCancel(const QString& question)
{
    return askOkCancel(question, QMessageBox::Cancel);
}

bool QtModalDialogs::askOkCancel(const QString& question, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, UiTexts::confirmCaption(), question, QMessageBox::Ok | QMessageBox::Cancel,
                    parent_);
    box.setDefaultButton(defaultButton);
    // Esc and the window's close button count as Cancel, whichever button is the default, so both
    // give false.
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
    // The second test protects constFirst() below, which must not be called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A cancelled dialog has returned by now, so the earlier choice stays on offer.
    lastOpenedFile_ = dialog.selectedFiles().constFirst();
    return lastOpenedFile_;
}

std::optional<QString> QtModalDialogs::chooseFileToSave(const QString& initialFileName)
{
    QFileDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("dlGuardar"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog returns the path of an existing file without asking, so any question about
    // replacing it is up to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(initialFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<ModalDialogs::DocumentsChoice> QtModalDialogs::chooseDocumentsToAdd()
{
    DocumentsDialog dialog(parent_);
    if (!lastDocumentsFolder_.isEmpty())
        dialog.setDirectory(lastDocumentsFolder_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Keeps the folder the dialog was left in, not the files, so the next batch starts there with
    // nothing selected.
    lastDocumentsFolder_ = dialog.directory().absolutePath();
    return DocumentsChoice{dialog.selectedFiles(), dialog.foldersInside()};
}

// Three outcomes: true for Sí, false for No, and an empty optional for Cancelar, Esc or closing
// the box. Callers must test for the empty value before reading the answer.
std::optional<bool> QtModalDialogs::askYesNoCancel(const QString& question)
{
    QMessageBox box(QMessageBox::Question, UiTexts::applicationTitle(), question, QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(QStringLiteral("&Sí"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    // With buttons added by label, the return value of exec() is not a StandardButton, so the
    // answer is read from clickedButton().
    if (box.clickedButton() == yes)
        return true;
    if (box.clickedButton() == no)
        return false;
    return std::nullopt;
}

std::optional<QString> QtModalDialogs::chooseFolder()
{
    QFileDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("dlCarpeta"));
    dialog.setWindowTitle(QStringLiteral("Descargar ficheros en…"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!lastFolder_.isEmpty())
        dialog.setDirectory(lastFolder_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Shared with chooseSpreadsheetToSave(), which opens in this folder too but does not change
    // it.
    lastFolder_ = dialog.selectedFiles().constFirst();
    return lastFolder_;
}

ExistingFiles QtModalDialogs::askAboutExistingFiles(const QString& question)
{
    QMessageBox box(QMessageBox::Question, UiTexts::applicationTitle(), question, QMessageBox::NoButton, parent_);
    QPushButton* replace = box.addButton(QStringLiteral("&Sustituir"), QMessageBox::DestructiveRole);
    QPushButton* skip = box.addButton(QStringLiteral("&Omitir"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Enter alone must not replace anyone's files.
    box.setDefaultButton(skip);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == replace)
        return ExistingFiles::Replace;
    if (box.clickedButton() == skip)
        return ExistingFiles::Skip;
    // Anything other than the two explicit answers, Esc included, ends as Cancel, so no file is
    // replaced or skipped by default.
    return ExistingFiles::Cancel;
}

// Unlike chooseFileToSave(), this leaves Qt's own overwrite question on, so an accepted path to an
// existing file has already been confirmed.
std::optional<QString> QtModalDialogs::chooseSpreadsheetToSave(const QString& initialFileName)
{
    QFileDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("dlExportar"));
    dialog.setWindowTitle(QStringLiteral("Exportar lista"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Hoja de cálculo CSV (*.csv)"));
    // Added when the typed name has no extension: "lista" comes back as "lista.csv".
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (!lastFolder_.isEmpty())
        dialog.setDirectory(lastFolder_);
    // Comes after setDirectory(), so that a bare file name is proposed inside that folder.
    dialog.selectFile(initialFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtModalDialogs::showSummary(const QString& text)
{
    SummaryBox box(text, parent_);
    box.exec();
}
