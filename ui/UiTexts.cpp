/*
 * Builds the wording the program shows: captions, questions, tips, progress labels, error messages
 * and the closing summaries of batches. Each function works only from its arguments and keeps no
 * state between calls; counts and byte sizes that go through QLocale follow the default locale at
 * the time of the call. A single transfer's label comes from transferText, a batch's from
 * batchText with its counts from itemsText. The closing summaries turn a BatchOutcome into
 * paragraphs through counted, endText and leftOutText, and summary joins them. Errors are built
 * and returned as DossavaError values, not thrown here.
 */
#include "ui/UiTexts.h"

#include <QLocale>

namespace UiTexts {

QString applicationTitle()
{
    return QStringLiteral("Velorin Dossava");
}

QString informationCaption()
{
    return QStringLiteral("Information");
}

QString confirmCaption()
{
    return QStringLiteral("Confirm");
}

QString deleteRecordQuestion()
{
    return QStringLiteral("Delete record?");
}

// A single name is used as join returns it; only from two names on is the last one split off and
// put after " y ". An empty list would leave a gap in the sentence, so callers need at least one
// name.
QString overwriteQuestion(const QStringList& fieldNames)
{
    // "Nombre", "Nombre y Fecha", "Nombre, Fecha y Observación".
    QString names = fieldNames.join(QStringLiteral(", "));
    if (fieldNames.size() > 1)
        names = fieldNames.first(fieldNames.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") +
                fieldNames.back();
    return QStringLiteral("Otro usuario ha cambiado %1 de este documento después de que usted lo leyera. "
                          "¿Guardar sus cambios encima de los suyos?")
        .arg(names);
}

// Lower case, with its article and no full stop: it reads as a phrase within a sentence, not as a
// message of its own.
QString attachmentAsNamed()
{
    return QStringLiteral("el fichero adjunto");
}

QString noAttachment()
{
    return QStringLiteral("Este registro no tiene fichero asignado.");
}

// The text is inserted once and not scanned again, so a search for "%1" is quoted as it was typed.
QString notFound(const QString& searchedText)
{
    return QStringLiteral("No se ha encontrado «%1».").arg(searchedText);
}

QString contentSearchHelp()
{
    return QStringLiteral("Busca también las palabras escritas en el texto de los ficheros adjuntos, sin distinguir "
                          "mayúsculas ni acentos.");
}

QString contentSearchWithoutTable()
{
    return QStringLiteral("No disponible: este catálogo no guarda el texto de los ficheros. Para activarlo, el "
                          "administrador crea la tabla documentos_texto con scripts/texto.sql (véase el README).");
}

QString contentSearchWithoutKey()
{
    return QStringLiteral("No disponible: la tabla documentos no tiene codigo como clave primaria.");
}

namespace {

// Two lines: what is being done, then the bytes done of the total. All three values go in with one
// arg call, which fills the places in a single pass, so a percent sign in one of them can't be
// taken for a place.
QString transferText(const QString& doing, qint64 doneBytes, qint64 totalBytes)
{
    const QLocale locale;
    return QStringLiteral("%1\n%2 de %3")
        .arg(doing, locale.formattedDataSize(doneBytes), locale.formattedDataSize(totalBytes));
}

}

// This signature is the one TransferProgressBox::Text points to, and PostProgressBox hands over
// its address: a changed parameter list must change there too.
QString postingAttachment(qint64 sentBytes, qint64 totalBytes)
{
    return transferText(QStringLiteral("Guardando el fichero adjunto…"), sentBytes, totalBytes);
}

QString downloadingAttachment(qint64 receivedBytes, qint64 totalBytes)
{
    return transferText(QStringLiteral("Descargando el fichero adjunto…"), receivedBytes, totalBytes);
}

QString cancelTransfer()
{
    return QStringLiteral("Cancelar");
}

QString unknownError()
{
    return QStringLiteral("Error desconocido");
}

DossavaError refusedToOpen(const QString& fileName, const QString& type)
{
    return DossavaError(QStringLiteral("Por seguridad no se abre '%1' (%2); use Descargar fichero para guardarlo.")
                            .arg(fileName, type));
}

DossavaError noApplicationFor(const QString& fileName)
{
    return DossavaError(
        QStringLiteral("No se ha podido abrir '%1': no hay ninguna aplicación para este tipo de fichero.").arg(fileName));
}

DossavaError invalidDateTime(const QString& text)
{
    return DossavaError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

QString historyTip()
{
    return QStringLiteral("Las versiones del documento actual: quién cambió qué y cuándo (Ctrl+H)");
}

QString deletedDocumentsTip()
{
    return QStringLiteral("Los documentos borrados, para recuperarlos con su fichero");
}

QString noHistoryTip()
{
    return QStringLiteral("Este catálogo no guarda historial. Para activarlo, un administrador ejecuta "
                          "scripts/historial.sql en su base de datos (véase el README).");
}

// The login stands in when there is no author, null or empty alike.
QString changedBy(const QString& author, const QString& login)
{
    return author.isEmpty() ? login : author;
}

// Describes one version for the history. "alta" and "baja" give a fixed word; any other kind
// counts as an edit and lists what changed. For example, columns "observacion,ficherodescripcion"
// with fileChange "nuevo" gives "Nombre, Observación, fichero añadido": the order is that of the
// tests below, not of the columns. An edit that matches none of them gives an empty text.
QString changeDescription(const QByteArray& kind, const QByteArray& columns, const QByteArray& fileChange,
                          bool recovered)
{
    // The recovered flag matters only here: a recovered document comes back as a new entry, and
    // the flag tells it from a first one.
    if (kind == "alta")
        return recovered ? QStringLiteral("Recuperado") : QStringLiteral("Alta");
    if (kind == "baja")
        return QStringLiteral("Borrado");
    // The fields as the window labels them, in the order it shows them.
    const QList<QByteArray> changed = columns.split(',');
    QStringList parts;
    // Names are compared whole, case and spaces included, so "fechaalta" is found only as a
    // complete item between commas. Empty columns split into one empty item, which matches
    // nothing.
    if (changed.contains("ficherodescripcion"))
        parts << QStringLiteral("Nombre");
    if (changed.contains("fechaalta"))
        parts << QStringLiteral("Fecha");
    if (changed.contains("observacion"))
        parts << QStringLiteral("Observación");
    // At most one phrase about the file. A changed path is mentioned only when fileChange is none
    // of the three words, since a file added, replaced or removed says more than its path does.
    if (fileChange == "nuevo")
        parts << QStringLiteral("fichero añadido");
    else if (fileChange == "sustituido")
        parts << QStringLiteral("fichero sustituido");
    else if (fileChange == "eliminado")
        parts << QStringLiteral("fichero eliminado");
    else if (changed.contains("ficherorutafisica"))
        parts << QStringLiteral("ruta del fichero");
    if (changed.contains("codigo"))
        parts << QStringLiteral("código");
    return parts.join(QStringLiteral(", "));
}

QString beforeHistory()
{
    return QStringLiteral("Anterior al historial");
}

QString recovered(const QString& name, const QString& key)
{
    return QStringLiteral("Se ha recuperado «%1», con su código %2.").arg(name, key);
}

// For a document that could not keep its key. The text names the new key before the old one, so
// the arguments go in as name, newKey, oldKey, not in the order of the parameters.
QString recoveredWithNewKey(const QString& name, const QString& oldKey, const QString& newKey)
{
    return QStringLiteral("Se ha recuperado «%1» con el código %2: su código de antes, %3, lo tiene ahora otro "
                          "documento.")
        .arg(name, newKey, oldKey);
}

DossavaError severalFilesDropped(const QStringList& shownNames)
{
    QStringList quoted;
    for (const QString& name : shownNames)
        quoted << QStringLiteral("«%1»").arg(name);
    // The count goes in first and the names last: chained arg calls scan the text again each time,
    // and a file name holding "%1" must not be there when a later call looks for its place.
    return DossavaError(QStringLiteral("Solo se puede adjuntar un fichero cada vez, y se han soltado %1: %2.")
                            .arg(shownNames.size())
                            .arg(quoted.join(QStringLiteral(", "))));
}

DossavaError notALocalFile(const QString& shownName)
{
    return DossavaError(QStringLiteral("«%1» no es un fichero de este ordenador.").arg(shownName));
}

DossavaError droppedFolder(const QString& shownName)
{
    return DossavaError(QStringLiteral("«%1» es una carpeta, no un fichero.").arg(shownName));
}

// ---- batches of documents -------------------------------------------------

namespace {

// The label of a running batch: the task, then items and bytes on one line, then the current item
// if there is one. The name is appended rather than passed through arg, so percent signs in it
// stay as they are.
QString batchText(const QString& doing, qint64 doneBytes, qint64 totalBytes, const QString& items,
                  const QString& current)
{
    const QLocale locale;
    // Without a total above zero there is nothing to measure against, and the bytes done stand
    // alone.
    const QString bytes = totalBytes > 0 ? QStringLiteral("%1 de %2").arg(locale.formattedDataSize(doneBytes),
                                                                          locale.formattedDataSize(totalBytes))
                                         : locale.formattedDataSize(doneBytes);
    QString text = doing + QLatin1Char('\n') + items + QStringLiteral(" · ") + bytes;
    // A long name would widen the box for good: its middle gives way.
    constexpr qsizetype longestName = 60;
    // A name of 60 characters is shown whole; one of 61 becomes its first 29, the ellipsis and its
    // last 29, 59 in all. Keeping the end keeps a file's extension in sight.
    if (current.size() > longestName)
        text += QLatin1Char('\n') + current.left(longestName / 2 - 1) + QStringLiteral("…") + current.right(longestName / 2 - 1);
    else if (!current.isEmpty())
        text += QLatin1Char('\n') + current;
    return text;
}

// The noun agrees with the total when there is one, and with the items done when not: 1 of 5 gives
// "1 de 5 ficheros", 1 with no count gives "1 fichero". TransferProgressBox starts a batch with a
// count of 0, so its first label takes the short form.
QString itemsText(int done, int count, const QString& one, const QString& many)
{
    const QLocale locale;
    if (count <= 0)
        return QStringLiteral("%1 %2").arg(locale.toString(done), done == 1 ? one : many);
    return QStringLiteral("%1 de %2 %3").arg(locale.toString(done), locale.toString(count), count == 1 ? one : many);
}

// "3 documentos", "1 documento".
QString counted(int count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(QLocale().toString(count), count == 1 ? one : many);
}

// How the batch ended, when it did not run to its end; empty when it did.
QString endText(const BatchOutcome& outcome)
{
    // No default case, so a compiler that checks switches over enums can point out a new way to
    // end that has no text here. The return after it covers a value outside the three.
    switch (outcome.end) {
    case BatchOutcome::End::Finished:
        return {};
    case BatchOutcome::End::Cancelled:
        return QStringLiteral("Se ha cancelado antes de terminar.");
    case BatchOutcome::End::Failed:
        return QStringLiteral("Se ha detenido por un error: %1").arg(outcome.failure);
    }
    return {};
}

// The heading, then one line for each item left out, "item: reason". The heading is finished text
// by now and is only appended to. Reasons therefore read best in lower case and without a full
// stop, as notTried and existingFileKept are written.
QString leftOutText(const BatchOutcome& outcome, const QString& heading)
{
    QString text = heading;
    for (const BatchOutcome::LeftOut& item : outcome.leftOut)
        text += QStringLiteral("\n%1: %2").arg(item.item, item.reason);
    return text;
}

// Joins the paragraphs with a blank line between them. Empty ones are dropped first, so callers
// can pass a part that doesn't apply as an empty string without leaving extra blank lines.
QString summary(const QStringList& paragraphs)
{
    QStringList kept;
    for (const QString& paragraph : paragraphs)
        if (!paragraph.isEmpty())
            kept << paragraph;
    return kept.join(QStringLiteral("\n\n"));
}

}

QString addingDocuments(qint64 doneBytes, qint64 totalBytes, int doneFiles, int fileCount, const QString& current)
{
    return batchText(QStringLiteral("Añadiendo documentos…"), doneBytes, totalBytes,
                     itemsText(doneFiles, fileCount, QStringLiteral("fichero"), QStringLiteral("ficheros")), current);
}

QString downloadingFiles(qint64 doneBytes, qint64 totalBytes, int doneFiles, int fileCount, const QString& current)
{
    return batchText(QStringLiteral("Descargando ficheros…"), doneBytes, totalBytes,
                     itemsText(doneFiles, fileCount, QStringLiteral("documento"), QStringLiteral("documentos")),
                     current);
}

// Takes the same parameters as the other batch labels, which are those of
// TransferProgressBox::BatchText, though a list shows only its rows: bytes and current item are
// ignored.
QString exportingList(qint64 doneBytes, qint64 totalBytes, int doneRows, int rowCount, const QString& current)
{
    (void)doneBytes;
    (void)totalBytes;
    (void)current;
    return QStringLiteral("Exportando la lista…\n") +
           itemsText(doneRows, rowCount, QStringLiteral("documento"), QStringLiteral("documentos"));
}

QString includeFoldersInsideQuestion(const QStringList& folders)
{
    QStringList quoted;
    for (const QString& folder : folders)
        quoted << QStringLiteral("«%1»").arg(folder);
    return QStringLiteral("%1 contiene otras carpetas. ¿Añadir también los ficheros que hay dentro de ellas?")
        .arg(quoted.join(QStringLiteral(", ")));
}

QString existingFilesQuestion(const QString& fileName, const QString& folder)
{
    return QStringLiteral("Ya hay un fichero «%1» en «%2», y puede haber otros que coincidan con los que se van a "
                          "descargar. ¿Sustituirlos, omitir esos documentos o cancelar la descarga?")
        .arg(fileName, folder);
}

QString notTried()
{
    return QStringLiteral("no se ha intentado");
}

QString cancelledBeforeStored()
{
    return QStringLiteral("se ha cancelado antes de guardarlo");
}

QString existingFileKept(const QString& fileName)
{
    return QStringLiteral("ya había un fichero «%1» en la carpeta y se ha dejado como estaba").arg(fileName);
}

QString entryGone()
{
    return QStringLiteral("el registro ya no está en el servidor (otro usuario puede haberlo borrado)");
}

// The key follows the name because several documents may share a name. With a reason after it, a
// summary line reads "«Acta» (código 12): no se ha intentado".
QString entryAsNamed(const QString& name, const QString& key)
{
    return QStringLiteral("«%1» (código %2)").arg(name, key);
}

// Up to three paragraphs: what was added, why the batch stopped early, and what was left out. With
// 3 done, a cancel and 1 left out: "Se han añadido 3 documentos.", "Se ha cancelado antes de
// terminar.", then "No se ha añadido este fichero:" and its line. A batch that finished with
// nothing left out gives the first alone.
QString addedSummary(const BatchOutcome& outcome)
{
    const QString added = outcome.done == 0
                              ? QStringLiteral("No se ha añadido ningún documento.")
                              : QStringLiteral("Se %1 %2.").arg(outcome.done == 1 ? QStringLiteral("ha añadido")
                                                                                  : QStringLiteral("han añadido"),
                                                               counted(outcome.done, QStringLiteral("documento"),
                                                                       QStringLiteral("documentos")));
    const int left = int(outcome.leftOut.size());
    // Worked out even when nothing was left out; the test on left below then keeps it from being
    // shown.
    const QString heading =
        left == 1 ? QStringLiteral("No se ha añadido este fichero:")
                  : QStringLiteral("No se han añadido estos %1 ficheros:").arg(QLocale().toString(left));
    return summary({added, endText(outcome), left > 0 ? leftOutText(outcome, heading) : QString()});
}

// Laid out as addedSummary, with the folder named in the first paragraph whether or not a file was
// written. What was written is counted in files, what was left out in documents.
QString downloadedSummary(const BatchOutcome& outcome, const QString& folder)
{
    const QString written = outcome.done == 0
                                ? QStringLiteral("No se ha descargado ningún fichero en «%1».").arg(folder)
                                : QStringLiteral("Se %1 %2 en «%3».")
                                      .arg(outcome.done == 1 ? QStringLiteral("ha descargado")
                                                             : QStringLiteral("han descargado"),
                                           counted(outcome.done, QStringLiteral("fichero"), QStringLiteral("ficheros")),
                                           folder);
    const int left = int(outcome.leftOut.size());
    const QString heading =
        left == 1 ? QStringLiteral("No se ha descargado el fichero de este documento:")
                  : QStringLiteral("No se han descargado los ficheros de estos %1 documentos:")
                        .arg(QLocale().toString(left));
    return summary({written, endText(outcome), left > 0 ? leftOutText(outcome, heading) : QString()});
}

QString exportedSummary(const BatchOutcome& outcome, const QString& file)
{
    // An export is reported as all or nothing: if it did not finish, the rows done are not
    // mentioned and the text says the file is as it was. That holds only if the export leaves the
    // file alone until it has succeeded.
    if (outcome.end != BatchOutcome::End::Finished)
        return summary({QStringLiteral("No se ha exportado la lista: «%1» queda como estaba.").arg(file),
                        endText(outcome)});
    return QStringLiteral("Se ha exportado la lista, %1, a «%2».")
        .arg(counted(outcome.done, QStringLiteral("documento"), QStringLiteral("documentos")), file);
}

}
