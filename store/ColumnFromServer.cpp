#include "store/ColumnFromServer.h"

namespace {

// The character set number the server gives binary strings and BLOBs.
constexpr unsigned binaryCharset = 63;

ColumnKind kindOf(const MYSQL_FIELD& field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    const bool isBinary = field.charsetnr == binaryCharset;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? ColumnKind::Word : ColumnKind::SmallInt;
    case MYSQL_TYPE_YEAR:
        return ColumnKind::SmallInt;
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
        return isUnsigned && field.type == MYSQL_TYPE_LONG ? ColumnKind::LargeInt : ColumnKind::Integer;
    case MYSQL_TYPE_LONGLONG:
        return ColumnKind::LargeInt;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return ColumnKind::Float;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ColumnKind::BCD;
    case MYSQL_TYPE_BIT:
        return ColumnKind::Bytes;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        // ENUM and SET arrive as STRING with their own flags; only the byte
        // kinds carry the binary character set.
        return isBinary && !(field.flags & (ENUM_FLAG | SET_FLAG)) ? ColumnKind::Bytes : ColumnKind::String;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
        return isBinary ? ColumnKind::Blob : ColumnKind::Memo;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
        return ColumnKind::DateTime;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return ColumnKind::Date;
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        return ColumnKind::Time;
    default:
        return ColumnKind::Unknown;
    }
}

// The server gives a character column's length in bytes, at the most bytes
// a character of its character set takes.
int maxCharacters(const MYSQL_FIELD& field)
{
    const MARIADB_CHARSET_INFO* charset = mariadb_get_charset_by_nr(field.charsetnr);
    const unsigned bytesPerCharacter = charset && charset->char_maxlen > 0 ? charset->char_maxlen : 1;
    return int(field.length / bytesPerCharacter);
}

}

ColumnInfo columnFromServer(const MYSQL_FIELD& field)
{
    ColumnInfo column;
    column.name = QString::fromUtf8(field.name, int(field.name_length));
    column.kind = kindOf(field);
    column.fractionalDigits = field.decimals <= 6 ? field.decimals : 0;
    column.isAutoIncrement = field.flags & AUTO_INCREMENT_FLAG;
    column.maxLength = column.kind == ColumnKind::String ? maxCharacters(field) : 0;
    return column;
}

bool showsColumn(const MYSQL_FIELD& field, const ColumnInfo& known, ColumnFacts facts, bool keyed)
{
    const ColumnInfo shown = columnFromServer(field);
    if (shown.name.compare(known.name, Qt::CaseInsensitive) != 0 || shown.kind != known.kind)
        return false;
    // Without a primary key the server marks a unique key it promoted as one;
    // the program does not read by it, so it is no change.
    return facts == ColumnFacts::NameAndKind ||
           (shown.maxLength == known.maxLength && shown.fractionalDigits == known.fractionalDigits &&
            shown.isAutoIncrement == known.isAutoIncrement &&
            (!keyed || bool(field.flags & PRI_KEY_FLAG) == known.isPrimaryKey));
}
