#pragma once

#include <QByteArray>

#include <vector>

// One column value of a row exactly as the server holds it: the text protocol's
// bytes, or no value at all (NULL). QByteArray shares its data on copy, so an
// edit buffer copied from a row with a large attachment costs nothing until
// the attachment itself is replaced.
struct CellValue {
    bool isNull = true;
    QByteArray bytes;

    static CellValue null() { return {}; }
    static CellValue of(QByteArray value) { return {false, std::move(value)}; }

    bool operator==(const CellValue& other) const
    {
        return isNull == other.isNull && (isNull || bytes == other.bytes);
    }
};

using Record = std::vector<CellValue>;
