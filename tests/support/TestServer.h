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

}
