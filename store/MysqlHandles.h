#pragma once

#include <memory>

// The client library's handle types, named as <mysql.h> names them (MYSQL,
// MYSQL_RES, MYSQL_STMT) without including it: only store/*.cpp use the
// client library itself.
struct st_mysql;
struct st_mysql_res;
struct st_mysql_stmt;

// Owners for the client library's handles: each handle is wrapped on the line
// that creates it, so every exit path frees it exactly once.
struct MysqlCloser {
    void operator()(st_mysql* connection) const noexcept;
};
struct MysqlResultFreer {
    // Freeing an unbuffered result also reads and discards its remaining rows,
    // which keeps the connection usable for the next statement.
    void operator()(st_mysql_res* result) const noexcept;
};
struct MysqlStatementCloser {
    void operator()(st_mysql_stmt* statement) const noexcept;
};

using MysqlHandle = std::unique_ptr<st_mysql, MysqlCloser>;
using MysqlResultHandle = std::unique_ptr<st_mysql_res, MysqlResultFreer>;
using MysqlStatementHandle = std::unique_ptr<st_mysql_stmt, MysqlStatementCloser>;
