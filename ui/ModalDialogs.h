#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What to do with the files already in a folder a batch writes into.
enum class ExistingFiles { Replace, Skip, Cancel };

// Every modal box and file dialog the window shows goes through this
// interface, so tests can answer them and the real ones stay in one place.
class ModalDialogs {
public:
    virtual ~ModalDialogs() = default;

    // The error box: caption the application title, error icon, one OK button.
    virtual void showError(const QString& text) = 0;
    // Caption "Information", information icon, one OK button.
    virtual void showInformation(const QString& text) = 0;
    // Caption "Confirm", question icon, OK and Cancel; true only for OK.
    virtual bool confirm(const QString& question) = 0;
    // The same box with Cancel the default button, for a question whose OK
    // loses someone's work: Enter alone must not answer it.
    virtual bool confirmDefaultCancel(const QString& question) = 0;
    // The open-file dialog; no value when the user cancels.
    virtual std::optional<QString> chooseFileToOpen() = 0;
    // The save-file dialog opened on `initialFileName`; no value when cancelled.
    virtual std::optional<QString> chooseFileToSave(const QString& initialFileName) = 0;

    // The batches of documents ask through these. An implementer that does
    // not answer them answers as a user who cancels, and shows a summary as
    // an information box.

    // What "Añadir documentos…" is to add: files and folders, and whether
    // the folders inside those count.
    struct DocumentsChoice {
        QStringList paths;
        bool foldersInside = false;
    };
    // The dialog that picks several files or a folder; no value when cancelled.
    virtual std::optional<DocumentsChoice> chooseDocumentsToAdd() { return std::nullopt; }
    // Sí, No or Cancelar (no value) to `question`.
    virtual std::optional<bool> askYesNoCancel(const QString& question)
    {
        (void)question;
        return std::nullopt;
    }
    // A folder to write files into; no value when cancelled.
    virtual std::optional<QString> chooseFolder() { return std::nullopt; }
    // Sustituir, Omitir or Cancelar to `question`.
    virtual ExistingFiles askAboutExistingFiles(const QString& question)
    {
        (void)question;
        return ExistingFiles::Cancel;
    }
    // The save dialog of a spreadsheet file, opened on `initialFileName`,
    // asking before replacing a file; no value when cancelled.
    virtual std::optional<QString> chooseSpreadsheetToSave(const QString& initialFileName)
    {
        (void)initialFileName;
        return std::nullopt;
    }
    // A text to read at leisure and copy: what a batch did.
    virtual void showSummary(const QString& text) { showInformation(text); }
};
