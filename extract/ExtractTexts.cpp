/*
 * Supplies the Spanish phrases for file types and for reasons a file gave no text. Each is a
 * fragment without a final full stop, and the functions share no state.
 */
#include "extract/ExtractTexts.h"

namespace ExtractTexts {

QString pdf()
{
    return QStringLiteral("PDF");
}

QString openDocument()
{
    return QStringLiteral("documento OpenDocument");
}

QString officeDocument()
{
    return QStringLiteral("documento de Office");
}

QString zipArchive()
{
    return QStringLiteral("archivo ZIP");
}

QString oldOfficeDocument()
{
    // detectFileType gives this name to files that start with the OLE signature.
    return QStringLiteral("documento de Office antiguo (OLE)");
}

QString image(const QString& format)
{
    // "PNG" gives "imagen PNG".
    return QStringLiteral("imagen %1").arg(format);
}

QString binaryFile()
{
    // The last resort of detectFileType, for bytes that match no signature and do not look like
    // text either.
    return QStringLiteral("fichero binario");
}

QString unknownType()
{
    return QStringLiteral("tipo sin texto");
}

QString pdfWithoutText()
{
    return QStringLiteral("PDF sin capa de texto");
}

QString encryptedPdf()
{
    return QStringLiteral("PDF cifrado");
}

QString damagedPdf()
{
    return QStringLiteral("PDF dañado");
}

QString damagedZip()
{
    return QStringLiteral("documento comprimido dañado");
}

QString encryptedZip()
{
    return QStringLiteral("documento comprimido cifrado");
}

QString unreadableImage()
{
    return QStringLiteral("imagen ilegible");
}

QString ocrUnavailable()
{
    return QStringLiteral("el reconocimiento de texto (Tesseract) no está instalado");
}

}
