#pragma once

#include "store/MysqlHandles.h"

#include <QByteArray>
#include <QString>

#include <mysql.h>

#include <string>
#include <vector>

// The bare client work a window move or a server find cannot do with less:
// one prepared statement, the values kept as std::string.
namespace bench {

// Keyset reads of `rows` rows of the five shown columns, in key order or reverse.
class KeysetReads {
public:
    KeysetReads(MYSQL* mysql, int rows);

    std::vector<std::string> first();
    std::vector<std::string> last();
    std::vector<std::string> after(quint64 codigo);
    std::vector<std::string> before(quint64 codigo);

private:
    MysqlStatementHandle firstStatement_, lastStatement_, afterStatement_, beforeStatement_;
};

// The first codigo after `afterCodigo` whose name, remarks or path holds
// `text`, compared as the program's find compares (a case- and accent-blind
// Unicode collation), by one prepared statement; 0 for none.
quint64 bareServerFind(MYSQL* mysql, const QString& text, quint64 afterCodigo);

}
