#pragma once

#include "store/DbConnection.h"
#include "store/PreparedStatement.h"

#include <vector>

// Runs one INSERT, UPDATE or DELETE with its values bound. When the values it
// streams pass workerTransferBytes, on a worker with a connection of its own, which
// the connection's transfer observer may cancel (UserCancelled, nothing
// stored); otherwise on the connection itself.
WriteOutcome executeWrite(DbConnection& connection, const QByteArray& sql, const std::vector<SqlParameter>& parameters);
