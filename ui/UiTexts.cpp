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

QString attachmentAsNamed()
{
    return QStringLiteral("el fichero adjunto");
}

QString noAttachment()
{
    return QStringLiteral("Este registro no tiene fichero asignado.");
}

QString notFound(const QString& searchedText)
{
    return QStringLiteral("No se ha encontrado «%1».").arg(searchedText);
}

namespace {

QString transferText(const QString& doing, qint64 doneBytes, qint64 totalBytes)
{
    const QLocale locale;
    return QStringLiteral("%1\n%2 de %3")
        .arg(doing, locale.formattedDataSize(doneBytes), locale.formattedDataSize(totalBytes));
}

}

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

QString changedBy(const QString& author, const QString& login)
{
    return author.isEmpty() ? login : author;
}

QString changeDescription(const QByteArray& kind, const QByteArray& columns, const QByteArray& fileChange,
                          bool recovered)
{
    if (kind == "alta")
        return recovered ? QStringLiteral("Recuperado") : QStringLiteral("Alta");
    if (kind == "baja")
        return QStringLiteral("Borrado");
    // The fields as the window labels them, in the order it shows them.
    const QList<QByteArray> changed = columns.split(',');
    QStringList parts;
    if (changed.contains("ficherodescripcion"))
        parts << QStringLiteral("Nombre");
    if (changed.contains("fechaalta"))
        parts << QStringLiteral("Fecha");
    if (changed.contains("observacion"))
        parts << QStringLiteral("Observación");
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

}
