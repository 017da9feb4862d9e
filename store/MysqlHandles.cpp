/*
 * Each deleter passes its handle to the client library's matching release call; std::unique_ptr
 * never invokes them for a null handle.
 */
#include "store/MysqlHandles.h"

#include <mysql.h>

void MysqlCloser::operator()(st_mysql* connection) const noexcept
{
    mysql_close(connection);
}

void MysqlResultFreer::operator()(st_mysql_res* result) const noexcept
{
    mysql_free_result(result);
}

void MysqlStatementCloser::operator()(st_mysql_stmt* statement) const noexcept
{
    mysql_stmt_close(statement);
}
