#pragma once

// The numbers a list gives the rows it holds of a table it reads a window at
// a time (ListWindow): the number of the first row held and the number of
// rows, counted or estimated.
struct ListNumbers {
    int base = 0;
    int count = 0;
    bool exact = true;

    bool operator==(const ListNumbers&) const = default;
};

// The numbers once `held` rows, numbered from `numbers.base`, are the
// window: a window at either end (`atStart`, `atEnd`) is numbered from that
// end, so the first and last rows keep their true numbers; one at neither
// has rows past both its edges; and a count those rows cannot fit in is
// corrected, then an estimate.
ListNumbers renumbered(int held, ListNumbers numbers, bool atStart, bool atEnd);
