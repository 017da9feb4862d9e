/*
 * Opens a session's connection and table, and closes them in reverse order.
 */
#include "ui/DocumentSession.h"

DocumentSession::~DocumentSession()
{
    table_.close();
    connection_.close();
}

void DocumentSession::open()
{
    settings_.readConnection(connection_.settings());
    connection_.open();
    table_.open();
}
