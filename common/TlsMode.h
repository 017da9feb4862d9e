#pragma once

#include <QString>

// How much the connection insists on TLS, from the settings key "TLS".
enum class TlsMode {
    Preferred, // "preferido": encrypted whenever the server offers it
    Required,  // "requerido": no connection in clear
    Verified,  // "verificado": encrypted, and the server's certificate and host name checked
};

