#pragma once

#include <QByteArray>

#include <vector>

// One column value of a row exactly as the server holds it: the text protocol's
// bytes, no value at all (NULL), or a large object left on the server when the
// rows were read, whose bytes are fetched only when a command needs them.
// QByteArray shares its data on copy, so an edit buffer copied from a row
// costs nothing until a value in it is replaced.
struct CellValue {
    bool isNull = true;
    bool onServer = false;
    QByteArray bytes;

    static CellValue null() { return {}; }
    static CellValue of(QByteArray value) { return {false, false, std::move(value)}; }
    static CellValue keptOnServer() { return {false, true, {}}; }

    // A value left on the server equals only itself: unchanged, it is never sent.
    bool operator==(const CellValue& other) const
    {
        return isNull == other.isNull && onServer == other.onServer && (isNull || onServer || bytes == other.bytes);
    }
};

using Record = std::vector<CellValue>;
