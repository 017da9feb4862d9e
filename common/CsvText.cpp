/*
 * Builds rows as UTF-8 bytes in memory, with the byte-order mark apart so it can go once before
 * the first.
 */
#include "common/CsvText.h"

namespace CsvText {

namespace {

bool startsLikeAFormula(const QString& field)
{
    if (field.isEmpty())
        return false;
    switch (field.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

QByteArray quoted(const QString& field)
{
    // The apostrophe goes in before the quoting, so it lands inside the quotes: =1+1 becomes
    // "'=1+1".
    QByteArray text = (startsLikeAFormula(field) ? QLatin1Char('\'') + field : field).toUtf8();
    text.replace('"', "\"\"");
    return '"' + text + '"';
}

}

QByteArray byteOrderMark()
{
    return QByteArrayLiteral("\xEF\xBB\xBF");
}

QByteArray row(const QStringList& fields)
{
    QByteArray line;
    for (const QString& field : fields) {
        // Even an empty field is two quote bytes, so an empty line means no field has been added
        // yet.
        if (!line.isEmpty())
            line += ',';
        line += quoted(field);
    }
    return line + "\r\n";
}

}
