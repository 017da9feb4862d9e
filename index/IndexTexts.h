#pragma once

#include <QString>

// Every text the indexer writes: what it stores beside an entry it could not
// read, and what `dossava --indexar` prints. Each is worded once, here.
namespace IndexTexts {

// Why an entry has no text, stored in `documentos_texto`.`detalle`.
QString fileTooLarge(qint64 bytes);
QString extractorTimedOut(int seconds);
QString extractorOutOfMemory();
QString extractorCrashed();
QString extractorMissing(const QString& program);
QString extractorWithoutSandbox();

// `dossava --indexar`.
QString noTextTable();
QString waiting(qint64 entries);
QString entryLine(qint64 done, qint64 total, qint64 entry, const QString& fileName, const QString& outcome);
QString indexedOutcome(qsizetype characters);
QString noTextOutcome(const QString& detail);
QString noFileOutcome();
QString needsOcrOutcome(const QString& detail);
QString failedOutcome(const QString& detail);
QString changedMeanwhileOutcome();
QString goneOutcome();
QString finished(qint64 indexed, qint64 withoutText, qint64 failed);
QString stopped(qint64 indexed, qint64 left);
QString serverError(const QString& message);

}
