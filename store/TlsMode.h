#pragma once

#include <QString>

// How much the connection insists on TLS, from the settings key "TLS".
enum class TlsMode {
    Preferred, // "preferido": encrypted whenever the server offers it
    Required,  // "requerido": no connection in clear
    Verified,  // "verificado": encrypted, and the server's certificate and host name checked
};

// The mode a settings value names (letter case ignored); any other text,
// the empty one included, throws DossavaError naming the value.
TlsMode tlsModeFromText(const QString& text);
