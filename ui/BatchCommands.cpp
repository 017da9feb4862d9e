/*
 * Runs the commands that act on many documents: each collects its input through dialogs, hands it
 * to a batch function with a progress box as observer, and ends with a summary. Adding can start
 * from a chooser or from a drop on the list, and both meet in addFiles, which also brings the form
 * or the list up to date. Downloading and exporting take their entries from the list before asking
 * for a destination.
 */
#include "ui/BatchCommands.h"

#include "common/ChosenFiles.h"
#include "store/DocumentTable.h"
#include "store/StoreErrors.h"
#include "ui/AddingDocuments.h"
#include "ui/DocumentListBox.h"
#include "ui/DocumentListCommand.h"
#include "ui/DocumentListModel.h"
#include "ui/DownloadingFiles.h"
#include "ui/EventGuard.h"
#include "ui/ExportingList.h"
#include "ui/FileDropTarget.h"
#include "ui/KeySelectionModel.h"
#include "ui/ModalDialogs.h"
#include "ui/TransferProgressBox.h"
#include "ui/UiTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

BatchCommands::BatchCommands(QWidget* window, DbConnection& connection, DocumentTable& table,
                             DocumentListCommand& list, ModalDialogs& dialogs, EventGuard& guard)
    : QObject(window), window_(window), connection_(connection), table_(table), list_(list), dialogs_(dialogs),
      guard_(guard)
{
    // The list's box must exist by the time this constructor runs. The inner lambda holds `urls`
    // by reference, so guard_ has to run it before the drop handler returns.
    new FileDropTarget(list_.box(), [this](const QList<QUrl>& urls) {
        guard_.run([this, &urls] { addDroppedDocuments(urls); });
    });
}

// A window hidden from the start does not count as closed: with `shownBefore` false the answer is
// false and the summary still appears.
bool BatchCommands::closedMeanwhile(bool shownBefore) const
{
    // Closing the window cancels the batch; the program is ending, and no
    // summary is left over it.
    return shownBefore && !window_->isVisible();
}

QWidget* BatchCommands::boxParent() const
{
    return list_.box()->isVisible() ? static_cast<QWidget*>(list_.box()) : window_;
}

// ---- adding ---------------------------------------------------------------

void BatchCommands::addChosenDocuments()
{
    const std::optional<ModalDialogs::DocumentsChoice> choice = dialogs_.chooseDocumentsToAdd();
    if (!choice)
        return;
    // The chooser returns the answer about nested folders along with the paths, whereas a drop has
    // to ask for it separately.
    addFiles(ChosenFiles::filesOf(choice->paths, choice->foldersInside));
}

void BatchCommands::addDroppedDocuments(const QList<QUrl>& urls)
{
    QStringList paths;
    // All URLs are checked before anything is added, so a single one that is not local refuses the
    // whole drop.
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            throw UiTexts::notALocalFile(url.toDisplayString());
        paths << url.toLocalFile();
    }
    bool foldersInside = false;
    if (ChosenFiles::hasFolderInside(paths)) {
        QStringList folders;
        // Names each dropped folder, not just those with folders inside: a drop of one file and
        // two folders, one of them nested, lists both folders.
        for (const QString& path : paths)
            if (QFileInfo(path).isDir())
                folders << QDir::toNativeSeparators(path);
        // Yes and no both go on, with nested folders taken or left out; cancel abandons the whole
        // drop.
        const std::optional<bool> answer = dialogs_.askYesNoCancel(UiTexts::includeFoldersInsideQuestion(folders));
        if (!answer)
            return;
        foldersInside = *answer;
    }
    addFiles(ChosenFiles::filesOf(paths, foldersInside));
}

void BatchCommands::addFiles(const QStringList& files)
{
    if (!table_.isOpen())
        throw StoreErrors::closedDataset();
    // Noted before the batch, since closedMeanwhile can tell a closed window from a hidden one
    // only by comparing with this.
    const bool shown = window_->isVisible();
    TransferProgressBox box(boxParent(), QStringLiteral("AddDocumentsBox"), &UiTexts::addingDocuments);
    const BatchOutcome outcome = addDocuments(connection_, table_, files, &box);
    if (closedMeanwhile(shown))
        return;
    // The new entries show in the form as in the list, unless the form is
    // being edited: storing that is the user's to decide.
    if (outcome.done > 0 && !table_.isEditing())
        guard_.run([this] { table_.refresh(); });
    else
        list_.reread();
    // Reached even when nothing was added, so the files left out are still reported.
    dialogs_.showSummary(UiTexts::addedSummary(outcome));
}

// ---- downloading and exporting --------------------------------------------

void BatchCommands::downloadSelectedFiles()
{
    // An empty selection ends the command silently, before any dialog.
    if (list_.selection()->selectsNothing())
        return;
    // Taken before the folder dialog, so the request describes the selection as it was when the
    // command started.
    const EntriesWhere entries = list_.selectedEntries();
    const std::optional<QString> folder = dialogs_.chooseFolder();
    if (!folder)
        return;
    const QString shownFolder = QDir::toNativeSeparators(*folder);
    // Refers to shownFolder in this frame, so downloadFiles must not keep it beyond its own
    // return. The native form of the folder is for display; the batch gets the path as chosen.
    const auto ask = [this, &shownFolder](const QString& fileName) {
        return dialogs_.askAboutExistingFiles(UiTexts::existingFilesQuestion(fileName, shownFolder));
    };
    const bool shown = window_->isVisible();
    TransferProgressBox box(boxParent(), QStringLiteral("DownloadFilesBox"), &UiTexts::downloadingFiles);
    const BatchOutcome outcome = downloadFiles(connection_, table_, entries, *folder, ask, &box);
    if (!closedMeanwhile(shown))
        dialogs_.showSummary(UiTexts::downloadedSummary(outcome, shownFolder));
}

void BatchCommands::exportShownList()
{
    // Without a window in the list's model there is nothing to export, and no target is asked for.
    if (!list_.model()->window())
        return;
    const EntriesWhere entries = list_.shownEntries();
    const std::optional<QString> target = dialogs_.chooseSpreadsheetToSave(QStringLiteral("documentos.csv"));
    if (!target)
        return;
    const bool shown = window_->isVisible();
    TransferProgressBox box(boxParent(), QStringLiteral("ExportListBox"), &UiTexts::exportingList);
    // The row count goes along with the entries as a separate argument, and is read after the
    // target has been chosen.
    const BatchOutcome outcome = exportList(connection_, table_, entries, list_.model()->rowCount(), *target, &box);
    if (!closedMeanwhile(shown))
        dialogs_.showSummary(UiTexts::exportedSummary(outcome, QDir::toNativeSeparators(*target)));
}
