#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One server of the settings key "Servidor": a host name or address and the
// TCP port to reach it on (0: the MySQL default).
struct ServerAddress {
    QString host;
    quint16 port = 0;

    bool operator==(const ServerAddress&) const = default;
};

// Reads "Servidor": one host, or several separated by commas, each with an
// optional ":port" (an IPv6 address with a port in brackets, "[::1]:3307");
// `defaultPort`, from "Puerto", is the port of those without one. A single
// host without a port is taken as it is written, as it always was. Throws
// DossavaError naming the item that is empty, badly bracketed or has a bad
// port, before anything connects.
std::vector<ServerAddress> parseServerList(const QString& text, quint16 defaultPort);

// How a server is named to the user: "host:port", brackets around IPv6.
QString serverLabel(const ServerAddress& server);
