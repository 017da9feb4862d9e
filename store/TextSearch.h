#pragma once

#include "store/CellValue.h"

#include <QString>

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Finds a text the way people type it: letter case and accents ignored, so
// "accion" finds "Acción". Works on the rows in memory, whose string columns
// hold UTF-8, and never asks the server.
class TextSearch {
public:
    enum class Direction { Forward, Backward };

    explicit TextSearch(const QString& text);

    bool isEmpty() const { return needle_.empty(); }
    bool matches(const QByteArray& utf8) const;

    // The first row after `from` (before it, backwards) with a match in any of
    // `columns`, going round the end once and ending with `from` itself;
    // -1 when no row matches. `from` may be -1 (no current row).
    int findRow(const std::vector<Record>& rows, std::span<const int> columns, int from, Direction direction) const;

private:
    // Folded, as UTF-8.
    std::string needle_;
    // The folded text of the value being looked at, kept between values so
    // that a search through many rows allocates once.
    mutable std::string scratch_;
};

// The text as the search compares it: case-folded, with the accents and other
// combining marks taken off the letters.
QString foldForSearch(QStringView text);
// The same for UTF-8, into `buffer` (reused, grown as needed); the result
// points into it.
std::string_view foldUtf8(const QByteArray& utf8, std::string& buffer);
