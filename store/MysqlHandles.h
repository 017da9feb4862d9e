#pragma once

#include <mysql.h>

#include <memory>

// Owners for the client library's handles: each handle is wrapped on the line
// that creates it, so every exit path frees it exactly once.
struct MysqlCloser {
    void operator()(MYSQL* connection) const noexcept { mysql_close(connection); }
};
struct MysqlResultFreer {
    // Freeing an unbuffered result also reads and discards its remaining rows,
    // which keeps the connection usable for the next statement.
    void operator()(MYSQL_RES* result) const noexcept { mysql_free_result(result); }
};
struct MysqlStatementCloser {
    void operator()(MYSQL_STMT* statement) const noexcept { mysql_stmt_close(statement); }
};

using MysqlHandle = std::unique_ptr<MYSQL, MysqlCloser>;
using MysqlResultHandle = std::unique_ptr<MYSQL_RES, MysqlResultFreer>;
using MysqlStatementHandle = std::unique_ptr<MYSQL_STMT, MysqlStatementCloser>;
