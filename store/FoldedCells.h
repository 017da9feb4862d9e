#pragma once

#include <QByteArray>

#include <string>
#include <string_view>
#include <vector>

// The folded text of the values a search looked at, kept for the next search.
// Each entry holds a reference to the bytes it was folded from: a value whose
// bytes were replaced (edited, re-read) no longer shares them, and is folded
// again; one that still shares them cannot have changed.
class FoldedCells {
public:
    // `cell` numbers the searched values: row × searched columns + which one.
    std::string_view folded(size_t cell, const QByteArray& bytes);

private:
    struct Entry {
        QByteArray source;
        std::string folded;
    };
    std::vector<Entry> entries_;
};
