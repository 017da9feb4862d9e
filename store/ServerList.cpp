#include "store/ServerList.h"

#include "common/Blanks.h"
#include "common/ConnectionSettings.h"

#include "store/StoreErrors.h"

#include <QStringList>

namespace {

// Decimal digits only: "Puerto"'s hexadecimal forms are kept for old
// settings files, not taken up by the new syntax.
quint16 itemPort(const QString& digits, const QString& item)
{
    bool ok = !digits.isEmpty();
    for (const QChar c : digits)
        ok = ok && c >= u'0' && c <= u'9';
    const uint value = ok && digits.size() <= 5 ? digits.toUInt() : 0;
    if (value < 1 || value > 65535)
        throw StoreErrors::invalidServerPort(item);
    return quint16(value);
}

void checkHostName(const QString& host, const QString& item)
{
    // A blank or bracket inside a name would reach the resolver and come
    // back as an "unknown host" naming nothing the user wrote.
    bool ok = !host.isEmpty();
    for (const QChar c : host)
        ok = ok && !isBlank(c) && c != u'[' && c != u']';
    if (!ok)
        throw StoreErrors::invalidServerName(item);
}

ServerAddress bracketedItem(const QString& item, quint16 defaultPort)
{
    const qsizetype close = item.indexOf(u']');
    if (close < 0)
        throw StoreErrors::unclosedServerBracket(item);
    const QString host = item.mid(1, close - 1);
    checkHostName(host, item);
    const QString rest = item.mid(close + 1);
    if (rest.isEmpty())
        return {host, defaultPort};
    if (!rest.startsWith(u':'))
        throw StoreErrors::invalidServerName(item);
    return {host, itemPort(rest.mid(1), item)};
}

ServerAddress parseItem(const QString& item, quint16 defaultPort)
{
    if (item.startsWith(u'['))
        return bracketedItem(item, defaultPort);
    const qsizetype colon = item.indexOf(u':');
    // Two colons or more: an IPv6 address without brackets, with no port.
    if (colon < 0 || item.indexOf(u':', colon + 1) >= 0) {
        checkHostName(item, item);
        return {item, defaultPort};
    }
    const QString host = item.left(colon);
    checkHostName(host, item);
    return {host, itemPort(item.mid(colon + 1), item)};
}

}

std::vector<ServerAddress> parseServerList(const QString& text, quint16 defaultPort)
{
    const QStringList items = text.split(u',');
    // One host as it was always read: an empty one or one with a blank is
    // left to the client library, which answers as it always did.
    if (items.size() == 1 && !text.contains(u':') && !text.contains(u'[') && !text.contains(u']'))
        return {{text, defaultPort}};

    std::vector<ServerAddress> servers;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString item = trimBlanks(items[i]).toString();
        if (item.isEmpty())
            throw StoreErrors::emptyServerItem(text, int(i + 1));
        servers.push_back(parseItem(item, defaultPort));
    }
    return servers;
}

QString serverLabel(const ServerAddress& server)
{
    const QString host = server.host.contains(u':') ? u'[' + server.host + u']' : server.host;
    return host + u':' + QString::number(server.port == 0 ? defaultServerPort : server.port);
}
