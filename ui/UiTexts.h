#pragma once

#include "common/DossavaError.h"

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

// What a file dropped on the window can be refused for.
DossavaError severalFilesDropped(const QStringList& shownNames);
DossavaError notALocalFile(const QString& shownName);
DossavaError droppedFolder(const QString& shownName);

}
