#pragma once

#include <QString>

#include <optional>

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
};
