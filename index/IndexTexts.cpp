/*
 * Builds the indexer's Spanish messages by filling fixed templates, with most figures passing
 * through one formatter. Some results are nested: a stored reason becomes the detail in brackets
 * of a progress outcome, which in turn ends an entry's line.
 */
#include "index/IndexTexts.h"

#include <QLocale>

namespace {

// Groups digits the Spanish way whatever the user's locale: 1234567 gives 1.234.567.
QString number(qint64 value)
{
    return QLocale(QLocale::Spanish, QLocale::Spain).toString(value);
}

}

namespace IndexTexts {

QString fileTooLarge(qint64 bytes)
{
    // Whole division rounds down, so a file of 10.9 MiB is shown as 10.
    return QStringLiteral("fichero demasiado grande para leer su texto (%1 MiB)").arg(number(bytes / (1024 * 1024)));
}

QString extractorTimedOut(int seconds)
{
    return QStringLiteral("la lectura del texto pasó de %1 segundos y se detuvo").arg(seconds);
}

QString extractorOutOfMemory()
{
    return QStringLiteral("la lectura del texto pasó del límite de memoria");
}

// Also used when the extractor writes too much output or exits with an unknown status.
QString extractorCrashed()
{
    return QStringLiteral("el lector de texto terminó de forma anormal con este fichero");
}

// Covers a program that does not start within the ten seconds ExtractorRun waits.
QString extractorMissing(const QString& program)
{
    return QStringLiteral("no se puede ejecutar el lector de texto %1").arg(program);
}

QString extractorWithoutSandbox()
{
    return QStringLiteral("el lector de texto no puede aislarse (el sistema no ofrece seccomp)");
}

QString noTextTable()
{
    return QStringLiteral("El catálogo no tiene la tabla documentos_texto: el administrador la crea con "
                          "scripts/texto.sql (véase el README).");
}

QString waiting(qint64 entries)
{
    return QStringLiteral("Entradas por leer: %1").arg(number(entries));
}

QString entryLine(qint64 done, qint64 total, qint64 entry, const QString& fileName, const QString& outcome)
{
    // The larger of the two keeps the line sensible when more entries are read than were counted:
    // done 4 of total 3 prints [4/4]. All five values go in one arg call, so a file name
    // containing %1 is printed as it is rather than filled in.
    return QStringLiteral("[%1/%2] %3 «%4»: %5").arg(number(done), number(std::max(done, total)), number(entry),
                                                     fileName, outcome);
}

QString indexedOutcome(qsizetype characters)
{
    return QStringLiteral("indexado (%1 caracteres)").arg(number(characters));
}

QString noTextOutcome(const QString& detail)
{
    return QStringLiteral("sin texto (%1)").arg(detail);
}

QString noFileOutcome()
{
    return QStringLiteral("sin fichero");
}

QString needsOcrOutcome(const QString& detail)
{
    return QStringLiteral("sin texto legible sin OCR (%1); se leerá con OCR=sí").arg(detail);
}

QString failedOutcome(const QString& detail)
{
    // With a timeout as detail this reads: fallido (la lectura del texto pasó de 60 segundos y se
    // detuvo).
    return QStringLiteral("fallido (%1)").arg(detail);
}

QString changedMeanwhileOutcome()
{
    return QStringLiteral("el fichero cambió mientras se leía; se leerá de nuevo");
}

QString goneOutcome()
{
    return QStringLiteral("la entrada se borró mientras se leía");
}

QString finished(qint64 indexed, qint64 withoutText, qint64 failed)
{
    // The three figures can add up to less than the entries read, as the caller leaves gone and
    // changed ones out.
    return QStringLiteral("Terminado: %1 indexadas, %2 sin texto, %3 fallidas.")
        .arg(number(indexed), number(withoutText), number(failed));
}

QString stopped(qint64 indexed, qint64 left)
{
    return QStringLiteral("Detenido: %1 indexadas; quedan %2 por leer. Vuelva a ejecutar dossava --indexar "
                          "para seguir donde se dejó.")
        .arg(number(indexed), number(left));
}

QString serverError(const QString& message)
{
    return QStringLiteral("Error: %1").arg(message);
}

}
