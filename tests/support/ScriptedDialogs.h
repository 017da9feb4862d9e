/*
 * Stands in for the real dialogs so that tests can run the window's code without anyone clicking.
 * A test fills the answer queues beforehand; each question takes the front answer of its queue,
 * and an empty queue gives the refusing answer, so a dialog nobody planned for cannot block or
 * agree. Boxes with a text go into one list in the order shown, while file choosers leave a count
 * or the suggested name, except the folder chooser, which leaves no trace.
 */
#pragma once

#include "ui/ModalDialogs.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

// Answers the window's modal boxes and file dialogs from queues and records
// what was shown, and whether the watched window was visible at that moment.
class ScriptedDialogs : public ModalDialogs {
public:
    struct Shown {
        // "error", "information", "confirm", "yes/no/cancel", "existing files" or "summary"
        QString kind;
        QString text;
        // False also when no window is watched or the watched one has been destroyed.
        bool windowVisible;
        bool cancelIsDefault = false; // of a confirmation
    };

    std::vector<Shown> shown;
    std::deque<bool> confirmAnswers;
    // A null QString in these queues answers Cancel, as does an empty queue.
    std::deque<QString> filesToOpen;
    std::deque<QString> filesToSave;
    QStringList saveDialogInitialNames;
    // Runs while the save dialog is "open", before it answers.
    std::function<void()> whileSaveDialogOpen;
    // The batches of documents: an empty queue answers Cancel.
    std::deque<DocumentsChoice> documentsToAdd;
    int documentsDialogs = 0;
    // An entry without a value answers Cancel, as does an empty queue; true and false are Yes and
    // No.
    std::deque<std::optional<bool>> yesNoCancelAnswers;
    std::deque<QString> folders;
    std::deque<ExistingFiles> existingFilesAnswers;
    std::deque<QString> spreadsheetsToSave;
    QStringList spreadsheetInitialNames;
    int openDialogs = 0;
    // A QPointer turns null when the widget is destroyed, so a box shown after that does not reach
    // a dangling window.
    QPointer<QWidget> watchedWindow;

    void showError(const QString& text) override { record(QStringLiteral("error"), text); }
    void showInformation(const QString& text) override { record(QStringLiteral("information"), text); }
    bool confirm(const QString& question) override
    {
        record(QStringLiteral("confirm"), question);
        return take(confirmAnswers, false);
    }
    bool confirmDefaultCancel(const QString& question) override
    {
        // Recorded under the same kind as confirm, so questions() returns both; the flag tells
        // them apart.
        record(QStringLiteral("confirm"), question, true);
        return take(confirmAnswers, false);
    }
    std::optional<QString> chooseFileToOpen() override
    {
        ++openDialogs;
        return chosenFile(filesToOpen);
    }
    std::optional<QString> chooseFileToSave(const QString& initialFileName) override
    {
        saveDialogInitialNames << initialFileName;
        // The callback runs before the queue is read, so it may still add the answer to this very
        // dialog. The check is needed because calling an empty std::function throws.
        if (whileSaveDialogOpen)
            whileSaveDialogOpen();
        return chosenFile(filesToSave);
    }

    std::optional<DocumentsChoice> chooseDocumentsToAdd() override
    {
        ++documentsDialogs;
        // Emptiness is tested here because a DocumentsChoice is returned as a real choice; the
        // default value passed to take below is never used.
        if (documentsToAdd.empty())
            return std::nullopt;
        return take(documentsToAdd, DocumentsChoice());
    }
    std::optional<bool> askYesNoCancel(const QString& question) override
    {
        record(QStringLiteral("yes/no/cancel"), question);
        // The fallback is spelled out as an optional because take deduces T from both arguments,
        // and a bare std::nullopt would not match.
        return take(yesNoCancelAnswers, std::optional<bool>());
    }
    std::optional<QString> chooseFolder() override { return chosenFile(folders); }
    ExistingFiles askAboutExistingFiles(const QString& question) override
    {
        record(QStringLiteral("existing files"), question);
        return take(existingFilesAnswers, ExistingFiles::Cancel);
    }
    std::optional<QString> chooseSpreadsheetToSave(const QString& initialFileName) override
    {
        spreadsheetInitialNames << initialFileName;
        return chosenFile(spreadsheetsToSave);
    }
    void showSummary(const QString& text) override { record(QStringLiteral("summary"), text); }

    QStringList errors() const { return texts(QStringLiteral("error")); }
    QStringList questions() const { return texts(QStringLiteral("confirm")); }
    // Every box shown, as "kind:text".
    QStringList kindsAndTexts() const
    {
        QStringList result;
        for (const Shown& entry : shown)
            result << entry.kind + QLatin1Char(':') + entry.text;
        return result;
    }
    QStringList texts(const QString& kind) const
    {
        QStringList result;
        for (const Shown& entry : shown)
            if (entry.kind == kind)
                result << entry.text;
        return result;
    }

private:
    void record(const QString& kind, const QString& text, bool cancelIsDefault = false)
    {
        shown.push_back({kind, text, watchedWindow && watchedWindow->isVisible(), cancelIsDefault});
    }
    static std::optional<QString> chosenFile(std::deque<QString>& queue)
    {
        const QString file = take(queue, QString());
        // Null and empty differ: QString() cancels, while QString("") is returned as a chosen,
        // empty name.
        return file.isNull() ? std::nullopt : std::optional<QString>(file);
    }
    template <typename T>
    static T take(std::deque<T>& queue, T whenEmpty)
    {
        if (queue.empty())
            return whenEmpty;
        // The value is moved out first, since pop_front destroys the element that front() refers
        // to.
        T value(std::move(queue.front()));
        queue.pop_front();
        return value;
    }
};
