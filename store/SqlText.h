#pragma once

#include <QByteArray>
#include <QString>

// Names in SQL text always come from the server's own metadata or from the
// program; they are still quoted, with any backquote doubled.
inline QByteArray quotedIdentifier(const QString& name)
{
    QByteArray utf8 = name.toUtf8();
    utf8.replace('`', "``");
    return '`' + utf8 + '`';
}
