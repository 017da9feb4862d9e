#pragma once

#include "common/DossavaError.h"
#include "ui/BatchOutcome.h"

#include <QString>
#include <QStringList>

// Every message, question, box caption and progress text the window shows,
// each worded once. The window's own labels, button captions and accessible
// names stay beside the layout that places them.
namespace UiTexts {

// The program's title: the main window's caption, the error box's and the
// transfer boxes'.
QString applicationTitle();
QString informationCaption();
QString confirmCaption();

QString deleteRecordQuestion();
// Whether to store over another user's newer values of the fields named.
QString overwriteQuestion(const QStringList& fieldNames);
// The attached file as that question names it among the fields.
QString attachmentAsNamed();
QString noAttachment();
QString notFound(const QString& searchedText);
// The check box "También en el contenido" of Buscar and Filtrar: what it
// does, and why it is off.
QString contentSearchHelp();
QString contentSearchWithoutTable();
QString contentSearchWithoutKey();
QString postingAttachment(qint64 sentBytes, qint64 totalBytes);
QString downloadingAttachment(qint64 receivedBytes, qint64 totalBytes);
QString cancelTransfer();
// For an exception that carries no message of its own.
QString unknownError();

// Why "Abrir fichero" did not hand a file to the desktop.
DossavaError refusedToOpen(const QString& fileName, const QString& type);
DossavaError noApplicationFor(const QString& fileName);
// Text typed in the date box that is no date.
DossavaError invalidDateTime(const QString& text);

// The history commands' tips, with history kept and without.
QString historyTip();
QString deletedDocumentsTip();
QString noHistoryTip();
// Who made a change: the desktop user the program names, else the login.
QString changedBy(const QString& author, const QString& login);
// What a change did, from the history's kind of change ("alta", "cambio",
// "baja"), the columns it changed and what it did to the file.
QString changeDescription(const QByteArray& kind, const QByteArray& columns, const QByteArray& fileChange,
                          bool recovered);
// The version of an entry before its oldest recorded change.
QString beforeHistory();
// What Recuperar did, named by the entry's name.
QString recovered(const QString& name, const QString& key);
QString recoveredWithNewKey(const QString& name, const QString& oldKey, const QString& newKey);
// The batches of documents: their progress, their questions, what they say
// of an item left out, and their summaries.
QString addingDocuments(qint64 doneBytes, qint64 totalBytes, int doneFiles, int fileCount, const QString& current);
QString downloadingFiles(qint64 doneBytes, qint64 totalBytes, int doneFiles, int fileCount, const QString& current);
QString exportingList(qint64 doneBytes, qint64 totalBytes, int doneRows, int rowCount, const QString& current);
QString includeFoldersInsideQuestion(const QStringList& folders);
QString existingFilesQuestion(const QString& fileName, const QString& folder);
QString notTried();
QString cancelledBeforeStored();
QString existingFileKept(const QString& fileName);
QString entryGone();
// An entry as a summary names it: its name and its key.
QString entryAsNamed(const QString& name, const QString& key);
QString addedSummary(const BatchOutcome& outcome);
QString downloadedSummary(const BatchOutcome& outcome, const QString& folder);
QString exportedSummary(const BatchOutcome& outcome, const QString& file);

// What a file dropped on the window can be refused for.
DossavaError severalFilesDropped(const QStringList& shownNames);
DossavaError notALocalFile(const QString& shownName);
DossavaError droppedFolder(const QString& shownName);

}
