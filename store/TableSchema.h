#pragma once

#include "store/ColumnInfo.h"

#include <QString>

#include <vector>

// What the program expects of one column of a table it shows.
struct FieldSchema {
    QString name;
    // The kind of values the field gives and takes; the column must be able to hold them.
    ColumnKind kind = ColumnKind::Unknown;
    // Part of what finds the current record again when the rows are read anew.
    bool relocates = false;
    // A large object the rows are read without: its content is fetched from
    // the server only when a command needs it. Large objects of the table
    // that no field names stay there too.
    bool staysOnServer = false;
    // The longest text the field takes, in characters; longer text is cut
    // there. 0: as long as the server's column allows.
    int maxLength = 0;
    // One of the fields the find command searches.
    bool searched = false;
};

// A table as the program shows it: its name and its fields, in order; no
// other column is reachable through the fields.
struct TableSchema {
    QString tableName;
    std::vector<FieldSchema> fields;
};
