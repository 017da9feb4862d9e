#pragma once

#include "ui/ModalDialogs.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

// The real message boxes and file dialogs.
class QtModalDialogs : public ModalDialogs {
public:
    // Boxes are modal over this window once it exists.
    void setParentWindow(QWidget* window) { parent_ = window; }

    void showError(const QString& text) override;
    void showInformation(const QString& text) override;
    bool confirm(const QString& question) override;
    bool confirmDefaultCancel(const QString& question) override;
    std::optional<QString> chooseFileToOpen() override;
    std::optional<QString> chooseFileToSave(const QString& initialFileName) override;
    std::optional<DocumentsChoice> chooseDocumentsToAdd() override;
    std::optional<bool> askYesNoCancel(const QString& question) override;
    std::optional<QString> chooseFolder() override;
    ExistingFiles askAboutExistingFiles(const QString& question) override;
    std::optional<QString> chooseSpreadsheetToSave(const QString& initialFileName) override;
    void showSummary(const QString& text) override;

private:
    bool askOkCancel(const QString& question, QMessageBox::StandardButton defaultButton);

    QPointer<QWidget> parent_;
    // The open dialog offers the file chosen last in it during this run.
    QString lastOpenedFile_;
    // The batches' dialogs open where the last one was left during this run.
    QString lastDocumentsFolder_;
    QString lastFolder_;
};
