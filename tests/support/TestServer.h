#pragma once

#include <QByteArray>
#include <QString>

// Takes the test server away and brings it back, through the scripts that
// started it. The server comes back on the same port with the same options.
namespace TestServer {

void stop();
void start();
// Ends the server at once, as a crash or a power cut would.
void kill();

// The other nodes of the Galera cluster `scripts/test --galera` started
// (node 1 is the server above): their client ports, "" without a cluster.
QString galeraNodePort(int node);
// Stops and starts node 2 or 3; a started node has rejoined the cluster.
void stopGaleraNode(int node);
void startGaleraNode(int node);

}
