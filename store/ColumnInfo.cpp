/*
 * Maps each column kind to a fixed text spelled like its enumerator; a kind added to the enum
 * without a case here would read as "Unknown".
 */
#include "store/ColumnInfo.h"

QString columnKindName(ColumnKind kind)
{
    // No default label, so a compiler that checks switches over enums can warn of a kind left out.
    switch (kind) {
    case ColumnKind::SmallInt: return QStringLiteral("SmallInt");
    case ColumnKind::Word: return QStringLiteral("Word");
    case ColumnKind::Integer: return QStringLiteral("Integer");
    case ColumnKind::LargeInt: return QStringLiteral("LargeInt");
    case ColumnKind::Float: return QStringLiteral("Float");
    case ColumnKind::BCD: return QStringLiteral("BCD");
    case ColumnKind::Bytes: return QStringLiteral("Bytes");
    case ColumnKind::String: return QStringLiteral("String");
    case ColumnKind::Memo: return QStringLiteral("Memo");
    case ColumnKind::Blob: return QStringLiteral("Blob");
    case ColumnKind::DateTime: return QStringLiteral("DateTime");
    case ColumnKind::Date: return QStringLiteral("Date");
    case ColumnKind::Time: return QStringLiteral("Time");
    // Leaves the switch for the final return, which also answers for a value outside the enum.
    case ColumnKind::Unknown: break;
    }
    return QStringLiteral("Unknown");
}
