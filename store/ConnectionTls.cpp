#include "store/ConnectionTls.h"

#include "store/StoreErrors.h"

#include <mysql.h>

namespace ConnectionTls {

void configure(MYSQL* mysql, const ConnectionSettings& settings)
{
    // Connector/C 3.3 takes MYSQL_OPT_SSL_ENFORCE as "TLS when the server
    // offers it": against a server without TLS it still connects in clear.
    // Only certificate verification makes it refuse such a server, before the
    // login is sent.
    const my_bool yes = 1;
    mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &yes);
    if (settings.tls != TlsMode::Verified)
        return;
    // Without a CA file the library checks against the system's trusted authorities.
    const QByteArray ca = settings.caFile.toUtf8();
    if (!ca.isEmpty())
        mysql_optionsv(mysql, MYSQL_OPT_SSL_CA, ca.constData());
    mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes);
}

void checkEncrypted(MYSQL* mysql, const ConnectionSettings& settings)
{
    if (settings.tls == TlsMode::Preferred || mysql_get_ssl_cipher(mysql))
        return;
    throw StoreErrors::tlsRequired();
}

}
