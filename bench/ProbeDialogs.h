#pragma once

#include "ui/ModalDialogs.h"

#include <QList>
#include <QStringList>

#include <cstdio>

// The dialogs of a window probe: nothing may wait for a person, an error box
// is counted (a run with one has failed) and the file and folder dialogs
// answer with the paths queued for them, or as cancelled when none is left.
namespace bench {

class ProbeDialogs : public ModalDialogs {
public:
    int errors = 0;
    QStringList filesToOpen;
    QStringList filesToSave;
    bool confirmAnswer = false;
    // What each "Añadir documentos…" adds, and the folders "Descargar ficheros…" writes into.
    QList<DocumentsChoice> documentsToAdd;
    QStringList folders;

    void showError(const QString& text) override
    {
        ++errors;
        std::fprintf(stderr, "probe: error box: %s\n", text.toUtf8().constData());
    }
    void showInformation(const QString&) override {}
    bool confirm(const QString&) override { return confirmAnswer; }
    bool confirmDefaultCancel(const QString&) override { return confirmAnswer; }
    std::optional<QString> chooseFileToOpen() override { return next(filesToOpen); }
    std::optional<QString> chooseFileToSave(const QString&) override { return next(filesToSave); }
    std::optional<DocumentsChoice> chooseDocumentsToAdd() override
    {
        if (documentsToAdd.isEmpty())
            return std::nullopt;
        return documentsToAdd.takeFirst();
    }
    std::optional<QString> chooseFolder() override { return next(folders); }

private:
    static std::optional<QString> next(QStringList& queue)
    {
        if (queue.isEmpty())
            return std::nullopt;
        return queue.takeFirst();
    }
};

}
