#pragma once

#include <QString>

// The kinds a column can have as the field objects see them; their names are
// the ones shown in a type-mismatch message.
enum class ColumnKind { SmallInt, Word, Integer, LargeInt, Float, BCD, Bytes, String, Memo, Blob, DateTime, Date, Time, Unknown };

QString columnKindName(ColumnKind kind);

// What the table needs to know of one column of the result it read.
struct ColumnInfo {
    QString name;
    ColumnKind kind = ColumnKind::Unknown;
    unsigned fractionalDigits = 0; // of a DATETIME, TIMESTAMP or TIME column
    bool isAutoIncrement = false;
    bool isPrimaryKey = false;
    // The longest text a character column holds, in characters; 0 for any
    // other column.
    int maxLength = 0;
    // A large object the rows are read without: its values stay on the
    // server until a command needs one.
    bool staysOnServer = false;

    bool isLargeObject() const { return kind == ColumnKind::Memo || kind == ColumnKind::Blob; }
    bool isBinary() const { return kind == ColumnKind::Blob || kind == ColumnKind::Bytes; }
};

// How closely a read's result tells its columns: a read of the table itself
// says all the table was described with; one that gathers the rows of
// several statements (UNION) gives only the values' names and types.
enum class ColumnFacts { NameAndKind, All };
