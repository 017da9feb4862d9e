#pragma once

#include "common/ConnectionSettings.h"

struct st_mysql;

// TLS for the connection, as the settings ask: options set before connecting,
// and the check after it for what the client library does not refuse itself.
namespace ConnectionTls {

void configure(st_mysql* mysql, const ConnectionSettings& settings);
// Throws the "SQL Error: …" for a connection in clear where TLS is required.
void checkEncrypted(st_mysql* mysql, const ConnectionSettings& settings);

}
